// Halving a picture, keeping its thin lines.
#include "diff/thumbnail.h"

#include <cstddef>
#include <unordered_map>

namespace kospel {

namespace {

// Packs the three bytes as 0xRRGGBB, so that one integer can be compared and used as a map key.
uint32_t colour_at(const uint8_t* rgb, std::size_t pixel) {
    const uint8_t* p = rgb + 3 * pixel;
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// The sum of the squared differences of red, green and blue: 0 only for equal colours, and at most
// 3 * 255 * 255 = 195075, well within an int.
int distance(uint32_t a, uint32_t b) {
    int total = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        total += d * d;
    }
    return total;
}

// Counts and picks in one pass. Between colours of equal count, the one that reached it first
// stays; no pixels at all give 0, black.
uint32_t most_common(const uint8_t* rgb, std::size_t pixels) {
    std::unordered_map<uint32_t, std::size_t> counts;
    uint32_t best = 0;
    std::size_t best_count = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
        const uint32_t colour = colour_at(rgb, p);
        const std::size_t count = ++counts[colour];
        if (count > best_count) {
            best = colour;
            best_count = count;
        }
    }
    return best;
}

}  // namespace

void make_thumbnail(const uint8_t* rgb, int width, int height, uint8_t* out) {
    const uint32_t background = most_common(rgb, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const int out_width = thumbnail_side(width);
    for (int y = 0; y < thumbnail_side(height); ++y) {
        for (int x = 0; x < out_width; ++x) {
            uint32_t chosen = background;
            int farthest = 0;
            // The bounds cut the square at an odd edge: a width of 5 gives 3 columns, and the last
            // one looks at column 4 alone.
            for (int dy = 0; dy < 2 && 2 * y + dy < height; ++dy) {
                for (int dx = 0; dx < 2 && 2 * x + dx < width; ++dx) {
                    const auto pixel =
                        static_cast<std::size_t>(2 * y + dy) * static_cast<std::size_t>(width) + (2 * x + dx);
                    const uint32_t colour = colour_at(rgb, pixel);
                    const int d = distance(colour, background);
                    // Strictly greater, so a square all of background keeps it, and of two colours
                    // equally far the first, row by row, wins.
                    if (d > farthest) {
                        farthest = d;
                        chosen = colour;
                    }
                }
            }
            uint8_t* to = out + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(out_width) + x);
            to[0] = static_cast<uint8_t>(chosen >> 16);
            to[1] = static_cast<uint8_t>(chosen >> 8);
            to[2] = static_cast<uint8_t>(chosen);
        }
    }
}

}  // namespace kospel
