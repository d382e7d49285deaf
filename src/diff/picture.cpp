// Comparing pictures pixel by pixel within a tolerance.
#include "diff/picture.h"

#include "draw/png_writer.h"

namespace kospel {

namespace {

constexpr int PixelCount = ScreenWidth * ScreenHeight;

// Not drawn: a pixel of the background's colour.
constexpr uint8_t Undrawn = 0xFF;

uint32_t rgb_key(Rgb rgb) {
    return static_cast<uint32_t>(rgb.red) << 16 | static_cast<uint32_t>(rgb.green) << 8 | rgb.blue;
}

// The two pictures with their colours numbered alike: each pixel is the
// number of its colour among both palettes, or Undrawn. At most 32 colours
// can occur, so a byte holds the number.
struct Keyed {
    uint8_t expected[PixelCount];
    uint8_t actual[PixelCount];
};

Keyed Work;  // static: large, and the same every comparison

void key_pixels(const Picture& picture, uint32_t colours[2 * ScreenColours], int& colour_count, uint8_t* out) {
    uint8_t number[ScreenColours];
    const uint32_t background = rgb_key(picture.palette[0]);
    for (int i = 0; i < ScreenColours; ++i) {
        const uint32_t key = rgb_key(picture.palette[i]);
        if (key == background) {
            number[i] = Undrawn;
            continue;
        }
        int found = 0;
        while (found < colour_count && colours[found] != key) ++found;
        if (found == colour_count) colours[colour_count++] = key;
        number[i] = static_cast<uint8_t>(found);
    }
    for (int p = 0; p < PixelCount; ++p) out[p] = number[picture.pixels[p] & 0x0F];
}

void key_both(const Picture& expected, const Picture& actual) {
    uint32_t colours[2 * ScreenColours];
    int colour_count = 0;
    key_pixels(expected, colours, colour_count, Work.expected);
    key_pixels(actual, colours, colour_count, Work.actual);
}

// Whether other has the colour within tolerance of (x, y).
bool matched(const uint8_t* other, int x, int y, uint8_t colour, int tolerance) {
    if (other[y * ScreenWidth + x] == colour) return true;
    const int top = y - tolerance < 0 ? 0 : y - tolerance;
    const int bottom = y + tolerance >= ScreenHeight ? ScreenHeight - 1 : y + tolerance;
    const int left = x - tolerance < 0 ? 0 : x - tolerance;
    const int right = x + tolerance >= ScreenWidth ? ScreenWidth - 1 : x + tolerance;
    for (int row = top; row <= bottom; ++row) {
        const uint8_t* line = other + row * ScreenWidth;
        for (int column = left; column <= right; ++column)
            if (line[column] == colour) return true;
    }
    return false;
}

// Calls on_unmatched(p) for every drawn pixel p of one that other leaves
// unmatched, and returns the count of drawn pixels.
template <typename OnUnmatched>
int64_t walk_drawn(const uint8_t* one, const uint8_t* other, int tolerance, OnUnmatched on_unmatched) {
    int64_t drawn = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const uint8_t colour = one[y * ScreenWidth + x];
            if (colour == Undrawn) continue;
            ++drawn;
            if (!matched(other, x, y, colour, tolerance)) on_unmatched(y * ScreenWidth + x);
        }
    }
    return drawn;
}

int limited(int tolerance) { return tolerance < 0 ? 0 : tolerance > MaxTolerance ? MaxTolerance : tolerance; }

// The reference's picture, faded: a grey of its brightness, two thirds of
// the way to white, so the marks of the differences stand out.
uint8_t faded(Rgb rgb) {
    const int brightness = (rgb.red * 299 + rgb.green * 587 + rgb.blue * 114) / 1000;
    return static_cast<uint8_t>(255 - (255 - brightness) / 3);
}

uint8_t DifferenceRgb[PixelCount * 3];  // static: the image being written

}  // namespace

void take_picture(const Screen& screen, Picture& picture) {
    const uint8_t* pixels = screen.pixels();
    for (int p = 0; p < PixelCount; ++p) picture.pixels[p] = pixels[p];
    for (int i = 0; i < ScreenColours; ++i) picture.palette[i] = screen.palette_rgb(i);
}

PictureComparison compare_pictures(const Picture& expected, const Picture& actual, int tolerance) {
    tolerance = limited(tolerance);
    key_both(expected, actual);
    PictureComparison result{};
    result.expected_drawn = walk_drawn(Work.expected, Work.actual, tolerance, [&result](int) { ++result.missing; });
    result.actual_drawn = walk_drawn(Work.actual, Work.expected, tolerance, [&result](int) { ++result.extra; });
    result.background_matches = rgb_key(expected.palette[0]) == rgb_key(actual.palette[0]);
    return result;
}

bool write_difference_image(const char* path, const Picture& expected, const Picture& actual, int tolerance,
                            const char** reason) {
    tolerance = limited(tolerance);
    key_both(expected, actual);
    for (int p = 0; p < PixelCount; ++p) {
        const uint8_t grey = faded(expected.palette[expected.pixels[p] & 0x0F]);
        DifferenceRgb[3 * p] = DifferenceRgb[3 * p + 1] = DifferenceRgb[3 * p + 2] = grey;
    }
    const auto mark = [](int p, uint8_t red, uint8_t green, uint8_t blue) {
        DifferenceRgb[3 * p] = red;
        DifferenceRgb[3 * p + 1] = green;
        DifferenceRgb[3 * p + 2] = blue;
    };
    walk_drawn(Work.actual, Work.expected, tolerance, [&mark](int p) { mark(p, 0, 90, 255); });
    walk_drawn(Work.expected, Work.actual, tolerance, [&mark](int p) { mark(p, 230, 0, 0); });
    return write_rgb_png(path, ScreenWidth, ScreenHeight, DifferenceRgb, reason);
}

}  // namespace kospel
