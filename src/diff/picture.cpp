// Comparing scenes colour by colour within a tolerance, and gathering what
// is left unmatched into groups.
#include "diff/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "diff/picture_work.h"

namespace kospel {

namespace {

using Work = SceneComparer::Work;

int key_for(Work& work, Rgb rgb) {
    for (int k = 0; k < work.key_count; ++k)
        if (same(work.key_rgb[k], rgb)) return k;
    work.key_rgb[work.key_count] = rgb;
    return work.key_count++;
}

// Fills the side's ink (for each drawn pixel, the colours that painted it)
// and what it shows (the colour on top). With colours ignored every drawn
// pixel is of one ink, that of the palette's last entry.
void take_ink(Work& work, const Scene& scene, int side, Colours colours) {
    uint8_t key_of[ScreenColours];
    for (int i = 0; i < ScreenColours; ++i) {
        const Rgb rgb = colours == Colours::Apart ? scene.palette[i] : colour_rgb(PaletteTable[ScreenColours - 1]);
        key_of[i] = same(scene.palette[i], scene.palette[0]) ? NoKey : static_cast<uint8_t>(key_for(work, rgb));
    }
    uint32_t low[256];
    uint32_t high[256];
    for (int m = 0; m < 256; ++m) {
        low[m] = high[m] = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((m >> bit & 1) == 0) continue;
            if (key_of[bit] != NoKey) low[m] |= 1U << key_of[bit];
            if (key_of[bit + 8] != NoKey) high[m] |= 1U << key_of[bit + 8];
        }
    }
    uint32_t* ink = work.ink[side];
    uint8_t* shown = work.shown[side];
    for (int y = work.top; y <= work.bottom; ++y) {
        for (int p = y * ScreenWidth + work.left; p <= y * ScreenWidth + work.right; ++p) {
            const uint8_t key = key_of[scene.pixels[p] & 0x0F];
            shown[p] = key;
            // What painted a pixel of the background is never read.
            ink[p] = key == NoKey ? 0 : low[scene.painted[p] & 0xFF] | high[scene.painted[p] >> 8] | 1U << key;
        }
    }
}

// Marks in near each pixel within tolerance of ink of the colour: a window of
// counts slid along each row, then along each column of the rows' marks, so
// the cost is the same for any tolerance.
void spread(Work& work, const uint32_t* ink, int key, int tolerance) {
    const int left = work.left;
    const int right = work.right;
    for (int y = work.top; y <= work.bottom; ++y) {
        const uint32_t* row = ink + y * ScreenWidth;
        uint8_t* out = work.row_near + y * ScreenWidth;
        int count = 0;  // pixels of the colour in [x - tolerance, x + tolerance]
        for (int x = left; x <= left + tolerance && x <= right; ++x) count += static_cast<int>(row[x] >> key & 1);
        for (int x = left; x <= right; ++x) {
            out[x] = count > 0;
            if (x + tolerance + 1 <= right) count += static_cast<int>(row[x + tolerance + 1] >> key & 1);
            if (x - tolerance >= left) count -= static_cast<int>(row[x - tolerance] >> key & 1);
        }
    }
    int16_t counts[ScreenWidth] = {};
    for (int y = work.top; y <= work.top + tolerance && y <= work.bottom; ++y)
        for (int x = left; x <= right; ++x)
            counts[x] = static_cast<int16_t>(counts[x] + work.row_near[y * ScreenWidth + x]);
    for (int y = work.top; y <= work.bottom; ++y) {
        uint8_t* out = work.near + y * ScreenWidth;
        for (int x = left; x <= right; ++x) out[x] = counts[x] > 0;
        if (y + tolerance + 1 <= work.bottom) {
            const uint8_t* entering = work.row_near + (y + tolerance + 1) * ScreenWidth;
            for (int x = left; x <= right; ++x) counts[x] = static_cast<int16_t>(counts[x] + entering[x]);
        }
        if (y - tolerance >= work.top) {
            const uint8_t* leaving = work.row_near + (y - tolerance) * ScreenWidth;
            for (int x = left; x <= right; ++x) counts[x] = static_cast<int16_t>(counts[x] - leaving[x]);
        }
    }
}

// Marks unmatched_key[side] for every pixel the side shows in the colour
// that the other side's ink of it does not reach. What a scene shows must be
// matched; what it painted and then covered need not be, but matches what
// the other shows: so the same lines drawn in any order compare alike.
void match_colour(Work& work, int side, int key, int64_t count, int tolerance) {
    const uint8_t* one = work.shown[side];
    const uint32_t* other = work.ink[1 - side];
    uint8_t* unmatched = work.unmatched_key[side];
    const int64_t window = static_cast<int64_t>(2 * tolerance + 1) * (2 * tolerance + 1);
    const uint32_t bit = 1U << key;
    const int64_t area = static_cast<int64_t>(work.right - work.left + 1) * (work.bottom - work.top + 1);
    const bool spreading = count * window > 4 * area;
    if (spreading) spread(work, other, key, tolerance);
    for (int y = work.top; y <= work.bottom; ++y) {
        for (int p = y * ScreenWidth + work.left; p <= y * ScreenWidth + work.right; ++p) {
            if (one[p] != key || (other[p] & bit) != 0) continue;
            const bool near =
                spreading ? work.near[p] != 0 : (ink_around(other, p % ScreenWidth, y, tolerance) & bit) != 0;
            if (!near) unmatched[p] = static_cast<uint8_t>(key);
        }
    }
}

}  // namespace

int colour_number(Rgb rgb) {
    for (int i = 0; i < PaletteSize; ++i)
        if (same(colour_rgb(PaletteTable[i]), rgb)) return i;
    return -1;
}

// The buffers are made at the first comparison, in the process that makes
// it: a worker then writes fresh pages rather than copies of its parent's.
SceneComparer::SceneComparer() = default;
SceneComparer::~SceneComparer() = default;

const uint8_t* SceneComparer::marks() const { return work_ ? work_->marks : nullptr; }

namespace {

// Whether any of the bytes is not 0, eight at a time.
bool any_set(const uint8_t* bytes, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word != 0) return true;
    }
    for (; i < count; ++i)
        if (bytes[i] != 0) return true;
    return false;
}

// The box of the pixels either scene drew (index 0 is the background's),
// grown by margin and cut to the screen; false when neither drew any.
bool find_region(Work& work, const Scene& a, const Scene& b, int margin) {
    int top = ScreenHeight;
    int bottom = -1;
    int left = ScreenWidth;
    int right = -1;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (const Scene* scene : {&a, &b}) {
            const uint8_t* row = scene->pixels + y * ScreenWidth;
            if (!any_set(row, ScreenWidth)) continue;
            top = std::min(top, y);
            bottom = y;
            int first = 0;
            while (row[first] == 0) ++first;
            int last = ScreenWidth - 1;
            while (row[last] == 0) --last;
            left = std::min(left, first);
            right = std::max(right, last);
        }
    }
    if (bottom < 0) return false;
    work.left = std::max(0, left - margin);
    work.right = std::min(ScreenWidth - 1, right + margin);
    work.top = std::max(0, top - margin);
    work.bottom = std::min(ScreenHeight - 1, bottom + margin);
    return true;
}

}  // namespace

SceneComparison SceneComparer::compare(const Scene& expected, const Scene& actual, int tolerance, Colours colours) {
    tolerance = std::clamp(tolerance, 0, MaxTolerance);
    // Left uninitialized: every comparison writes what it reads.
    if (!work_) work_ = std::unique_ptr<Work>(new Work);
    Work& work = *work_;
    work.key_count = 0;
    SceneComparison result{};
    result.background_matches = colours == Colours::Ignored || same(expected.palette[0], actual.palette[0]);
    result.expected_background = static_cast<int16_t>(colour_number(expected.palette[0]));
    result.actual_background = static_cast<int16_t>(colour_number(actual.palette[0]));
    std::memset(work.marks, Unmarked, PixelCount);
    if (!find_region(work, expected, actual, tolerance + GroupReach + 1)) return result;
    take_ink(work, expected, 0, colours);
    take_ink(work, actual, 1, colours);
    int64_t counts[2][MaxKeys] = {};
    for (int side = 0; side < 2; ++side) {
        const uint8_t* shown = work.shown[side];
        int64_t drawn = 0;
        for (int y = work.top; y <= work.bottom; ++y) {
            for (int p = y * ScreenWidth + work.left; p <= y * ScreenWidth + work.right; ++p) {
                if (shown[p] == NoKey) continue;
                ++drawn;
                ++counts[side][shown[p]];
            }
            const int width = work.right - work.left + 1;
            std::memset(work.unmatched_key[side] + y * ScreenWidth + work.left, NoKey, static_cast<std::size_t>(width));
        }
        (side == 0 ? result.expected_drawn : result.actual_drawn) = drawn;
    }
    for (int side = 0; side < 2; ++side)
        for (int key = 0; key < work.key_count; ++key)
            if (counts[side][key] > 0) match_colour(work, side, key, counts[side][key], tolerance);
    for (int y = work.top; y <= work.bottom; ++y) {
        for (int p = y * ScreenWidth + work.left; p <= y * ScreenWidth + work.right; ++p) {
            const uint8_t mark = static_cast<uint8_t>((work.unmatched_key[0][p] != NoKey ? MissingMark : 0) |
                                                      (work.unmatched_key[1][p] != NoKey ? ExtraMark : 0));
            work.marks[p] = mark;
            result.missing += (mark & MissingMark) != 0;
            result.extra += (mark & ExtraMark) != 0;
        }
    }
    gather(work, 0, tolerance, result);
    gather(work, 1, tolerance, result);
    return result;
}

}  // namespace kospel
