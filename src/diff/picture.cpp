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

// Marks in near each pixel that has a pixel of the colour in picture within
// tolerance of it, across, down or diagonally: a window of counts slid along
// each row, then along each column of the rows' marks. The cost is the same
// for any tolerance, so a wide one on a full picture stays cheap.
uint8_t RowNear[PixelCount];  // static: large

void spread(const uint8_t* picture, uint8_t colour, int tolerance, uint8_t* near) {
    for (int y = 0; y < ScreenHeight; ++y) {
        const uint8_t* row = picture + y * ScreenWidth;
        uint8_t* out = RowNear + y * ScreenWidth;
        int count = 0;  // pixels of the colour in [x - tolerance, x + tolerance]
        for (int x = 0; x <= tolerance && x < ScreenWidth; ++x) count += row[x] == colour;
        for (int x = 0; x < ScreenWidth; ++x) {
            out[x] = count > 0;
            if (x + tolerance + 1 < ScreenWidth) count += row[x + tolerance + 1] == colour;
            if (x - tolerance >= 0) count -= row[x - tolerance] == colour;
        }
    }
    // The columns' windows slide down all columns at once, row by row, so
    // the pass reads memory in its order.
    int16_t counts[ScreenWidth] = {};
    for (int y = 0; y <= tolerance && y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            counts[x] = static_cast<int16_t>(counts[x] + RowNear[y * ScreenWidth + x]);
    for (int y = 0; y < ScreenHeight; ++y) {
        uint8_t* out = near + y * ScreenWidth;
        for (int x = 0; x < ScreenWidth; ++x) out[x] = counts[x] > 0;
        if (y + tolerance + 1 < ScreenHeight) {
            const uint8_t* entering = RowNear + (y + tolerance + 1) * ScreenWidth;
            for (int x = 0; x < ScreenWidth; ++x) counts[x] = static_cast<int16_t>(counts[x] + entering[x]);
        }
        if (y - tolerance >= 0) {
            const uint8_t* leaving = RowNear + (y - tolerance) * ScreenWidth;
            for (int x = 0; x < ScreenWidth; ++x) counts[x] = static_cast<int16_t>(counts[x] - leaving[x]);
        }
    }
}

uint8_t Near[PixelCount];  // static: the marks of one colour

// Whether other has the colour within tolerance of (x, y), searched around
// the pixel: quick where drawings are thin, as they mostly are.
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
// unmatched, and returns the count of drawn pixels. A colour whose pixels
// are few for the tolerance is searched for around each of them; any other
// is spread in other once, so that no picture and tolerance cost more than a
// few passes over the screen a colour.
template <typename OnUnmatched>
int64_t walk_drawn(const uint8_t* one, const uint8_t* other, int tolerance, OnUnmatched on_unmatched) {
    constexpr int Colours = 2 * ScreenColours;
    int64_t pixels_of[Colours] = {};
    int64_t drawn = 0;
    for (int p = 0; p < PixelCount; ++p) {
        if (one[p] == Undrawn) continue;
        ++pixels_of[one[p]];
        ++drawn;
    }
    const int64_t window = static_cast<int64_t>(2 * tolerance + 1) * (2 * tolerance + 1);
    bool spread_colour[Colours] = {};
    for (int colour = 0; colour < Colours; ++colour)
        spread_colour[colour] = pixels_of[colour] * window > 4 * PixelCount;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const uint8_t colour = one[y * ScreenWidth + x];
            if (colour == Undrawn || spread_colour[colour]) continue;
            if (!matched(other, x, y, colour, tolerance)) on_unmatched(y * ScreenWidth + x);
        }
    }
    for (int colour = 0; colour < Colours; ++colour) {
        if (!spread_colour[colour]) continue;
        spread(other, static_cast<uint8_t>(colour), tolerance, Near);
        for (int p = 0; p < PixelCount; ++p)
            if (one[p] == colour && Near[p] == 0) on_unmatched(p);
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
