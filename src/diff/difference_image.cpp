// Drawing the picture of differences.
#include "diff/difference_image.h"

#include <algorithm>
#include <cstring>

#include "diff/legend_font.h"

namespace kospel {

namespace {

// Composes an RGB picture, three bytes a pixel, in the caller's buffer. make_difference_image
// first lays down a faded scene, then halos and marks read from the marks bytes, then boxes read
// from the comparison's groups, and last the legend strip under the screen. Boxes and legend
// overwrite what is already there, so their order counts. Drawing on top of the grey goes through
// put, which alone clips to the picture. scene_rgb stands apart and writes a scene in its own
// palette colours.
constexpr int HaloRadius = 3;
constexpr int BoxMargin = 4;

// A box is drawn around a group this large or smaller: a long line is seen
// without one.
constexpr int BoxedGroupPixels = 64;

constexpr uint8_t MissingHalo[3] = {255, 205, 205};
constexpr uint8_t ExtraHalo[3] = {205, 220, 255};
constexpr uint8_t WrongHalo[3] = {255, 225, 190};
constexpr uint8_t MissingBox[3] = {150, 0, 0};
constexpr uint8_t ExtraBox[3] = {0, 50, 160};
constexpr uint8_t LegendPaper[3] = {255, 255, 255};
constexpr uint8_t LegendInk[3] = {40, 40, 40};

// The text's pixels are this many screen pixels across and down.
constexpr int TextScale = 2;

void put(uint8_t* rgb, int x, int y, const uint8_t colour[3]) {
    // Boxes may start up to BoxMargin outside the picture, and their callers rely on this test. It
    // admits the legend rows too, so whatever must stay on the screen has to be limited before it
    // gets here.
    if (x < 0 || x >= DifferenceWidth || y < 0 || y >= DifferenceHeight) return;
    std::memcpy(rgb + (static_cast<std::size_t>(y) * DifferenceWidth + static_cast<std::size_t>(x)) * 3, colour, 3);
}

// A grey of the colour's brightness, two thirds of the way to white, so the
// marks stand out.
uint8_t faded(Rgb rgb) {
    // The weights add up to 1000, so the result stays within 0 to 255.
    const int brightness = (rgb.red * 299 + rgb.green * 587 + rgb.blue * 114) / 1000;
    // Black becomes 255 - 255 / 3 = 170 and white stays 255, so every grey lies between those two.
    return static_cast<uint8_t>(255 - (255 - brightness) / 3);
}

void box(uint8_t* rgb, const Group& g, const uint8_t colour[3]) {
    const int left = g.left - BoxMargin;
    const int right = g.right + BoxMargin;
    const int top = g.top - BoxMargin;
    // Held to the last screen row, since the legend is painted later and would cover an edge below
    // it. The other three sides are simply cut by put.
    const int bottom = std::min(g.bottom + BoxMargin, ScreenHeight - 1);
    for (int x = left; x <= right; ++x) {
        put(rgb, x, top, colour);
        put(rgb, x, bottom, colour);
    }
    for (int y = top; y <= bottom; ++y) {
        put(rgb, left, y, colour);
        put(rgb, right, y, colour);
    }
}

// Has to use the same step a character as text does, or the label would not line up on the right.
// The blank column after the last character is counted.
int text_width(const std::string& text) { return static_cast<int>(text.size()) * (GlyphWidth + 1) * TextScale; }

void text(uint8_t* rgb, int x, int y, const std::string& words) {
    for (const char c : words) {
        // Bit GlyphWidth - 1 of a row is its leftmost column, and each set bit becomes a square of
        // TextScale by TextScale pixels.
        const uint8_t* rows = glyph_rows(c);
        for (int row = 0; row < GlyphHeight; ++row)
            for (int column = 0; column < GlyphWidth; ++column)
                if ((rows[row] >> (GlyphWidth - 1 - column) & 1) != 0)
                    for (int sy = 0; sy < TextScale; ++sy)
                        for (int sx = 0; sx < TextScale; ++sx)
                            put(rgb, x + column * TextScale + sx, y + row * TextScale + sy, LegendInk);
        x += (GlyphWidth + 1) * TextScale;
    }
}

// A swatch of the colour and its meaning; returns where the next one goes.
int legend_entry(uint8_t* rgb, int x, const uint8_t colour[3], bool outline, const std::string& meaning) {
    // Six rows above, a swatch of 12 and six below fill the 24 rows of LegendHeight.
    const int top = ScreenHeight + 6;
    for (int y = top; y < top + 12; ++y)
        for (int dx = 0; dx < 12; ++dx)
            if (!outline || y == top || y == top + 11 || dx == 0 || dx == 11) put(rgb, x + dx, y, colour);
    text(rgb, x + 16, top - 1, meaning);
    // 16 is the swatch and a gap of 4; 14 more separate this entry from the next.
    return x + 16 + text_width(meaning) + 14;
}

}  // namespace

void scene_rgb(const Scene& scene, uint8_t* rgb) {
    for (int p = 0; p < PixelCount; ++p) {
        // The mask keeps the palette index within 0 to 15 whatever the upper bits hold.
        const Rgb c = scene.palette[scene.pixels[p] & 0x0F];
        rgb[3 * p] = c.red;
        rgb[3 * p + 1] = c.green;
        rgb[3 * p + 2] = c.blue;
    }
}

void make_difference_image(const Scene& expected, const Scene& actual, const uint8_t* marks,
                           const SceneComparison& comparison, bool hide_reference, const std::string& label,
                           uint8_t* rgb) {
    const Scene& shown = hide_reference ? actual : expected;
    for (int p = 0; p < PixelCount; ++p) {
        const uint8_t grey = faded(shown.palette[shown.pixels[p] & 0x0F]);
        // The picture is as wide as the screen, so pixel p has the same offset in both and the
        // legend rows simply follow.
        rgb[3 * p] = rgb[3 * p + 1] = rgb[3 * p + 2] = grey;
    }
    // A missing pixel is not shown without the reference.
    const auto kind_of = [&](int p, int, int) -> const uint8_t* {
        const uint8_t mark = marks[p];
        // Marks combine as bits, so the order of the tests decides. A pixel both missing and wrong
        // in colour is shown as wrong colour with the reference, but with it hidden falls through
        // all three tests and stays grey.
        if ((mark & WrongColourMark) != 0 && ((mark & ExtraMark) != 0 || !hide_reference)) return WrongColourRgb;
        if ((mark & ExtraMark) != 0) return ExtraRgb;
        if ((mark & MissingMark) != 0 && !hide_reference) return MissingRgb;
        return nullptr;
    };
    // Halos first, then the marks over them.
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const uint8_t* kind = kind_of(y * ScreenWidth + x, x, y);
            if (kind == nullptr) continue;
            // These compare addresses, not colour bytes, which works because kind_of returns the
            // arrays themselves. A copy of a colour would end up with WrongHalo.
            const uint8_t* halo = kind == MissingRgb ? MissingHalo : kind == ExtraRgb ? ExtraHalo : WrongHalo;
            // A square of 7 by 7 around the pixel. The bounds are tested before marks is read, as
            // it covers the screen only and a column past the edge would land in a neighbouring
            // row.
            for (int dy = -HaloRadius; dy <= HaloRadius; ++dy)
                for (int dx = -HaloRadius; dx <= HaloRadius; ++dx)
                    if (y + dy >= 0 && y + dy < ScreenHeight && x + dx >= 0 && x + dx < ScreenWidth &&
                        marks[(y + dy) * ScreenWidth + x + dx] == 0)
                        put(rgb, x + dx, y + dy, halo);
        }
    }
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const uint8_t* kind = kind_of(y * ScreenWidth + x, x, y);
            if (kind != nullptr) put(rgb, x, y, kind);
        }
    }
    // gather keeps the largest groups, at most MaxGroupsKept, so a smaller one beyond that gets no
    // box. A box tells the side, missing or extra, even where its pixels are marked as wrong
    // colour.
    for (int i = 0; i < comparison.kept; ++i) {
        const Group& g = comparison.groups[i];
        // Without the reference, a missing group is shown only by its box.
        if (g.missing && hide_reference) box(rgb, g, MissingBox);
        else if (g.pixels <= BoxedGroupPixels) box(rgb, g, g.missing ? MissingBox : ExtraBox);
    }
    for (int y = ScreenHeight; y < DifferenceHeight; ++y)
        for (int x = 0; x < DifferenceWidth; ++x) put(rgb, x, y, LegendPaper);
    int x = 6;
    // With the reference hidden, missing pixels have no marks, so the swatch is an outline in the
    // box's colour.
    x = hide_reference ? legend_entry(rgb, x, MissingBox, true, "missing here")
                       : legend_entry(rgb, x, MissingRgb, false, "missing");
    x = legend_entry(rgb, x, ExtraRgb, false, "not expected");
    legend_entry(rgb, x, WrongColourRgb, false, "wrong colour");
    // Set from the right, ending 6 pixels before the edge.
    text(rgb, DifferenceWidth - 6 - text_width(label), ScreenHeight + 5, label);
}

}  // namespace kospel
