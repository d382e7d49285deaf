// The comparison's buffers and what its two files share: the comparison of
// colours in picture.cpp, the groups of what is left unmatched in groups.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "diff/picture.h"

namespace kospel {

// The colours of both scenes are numbered alike by what they look like, at
// most 16 from each; a pixel's ink is a mask of those numbers.
constexpr int MaxKeys = 2 * ScreenColours;
constexpr uint8_t NoKey = 0xFF;

inline uint32_t rgb_key(Rgb rgb) {
    return static_cast<uint32_t>(rgb.red) << 16 | static_cast<uint32_t>(rgb.green) << 8 | rgb.blue;
}

inline bool same(Rgb a, Rgb b) { return rgb_key(a) == rgb_key(b); }

struct SceneComparer::Work {
    uint32_t ink[2][PixelCount];   // 0: the reference's, 1: the program's
    uint8_t shown[2][PixelCount];  // the colour each drawn pixel shows, NoKey where none is drawn
    uint8_t near[PixelCount];
    uint8_t row_near[PixelCount];
    uint8_t unmatched_key[2][PixelCount];  // the colour a pixel is unmatched in, NoKey for none
    uint8_t marks[PixelCount];
    Rgb key_rgb[MaxKeys];
    int key_count;
    std::vector<int> queue;
    // The part of the screen the comparison looks at: what either scene
    // drew, with room around it for the tolerance and the groups' reach.
    // Outside it nothing is drawn, and the buffers are not read.
    int left, top, right, bottom;
};

// The ink of the other scene within tolerance of (x, y), all colours together.
inline uint32_t ink_around(const uint32_t* ink, int x, int y, int tolerance) {
    const int top = std::max(0, y - tolerance);
    const int bottom = std::min(ScreenHeight - 1, y + tolerance);
    const int left = std::max(0, x - tolerance);
    const int right = std::min(ScreenWidth - 1, x + tolerance);
    uint32_t found = 0;
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) found |= ink[row * ScreenWidth + column];
    return found;
}

// Gathers the side's unmatched pixels (0 the reference's, 1 the program's)
// into groups, counting them into result and keeping the largest; marks the
// pixels of groups that lie on another colour.
void gather(SceneComparer::Work& work, int side, int tolerance, SceneComparison& result);

}  // namespace kospel
