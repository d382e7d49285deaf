// Comparing pictures: Chebyshev distance within the tolerance, colours by
// what they look like, the edges of the screen.
#include "diff/picture.h"

#include <gtest/gtest.h>

using namespace kospel;

namespace {

Picture Expected;
Picture Actual;

// A blue background and the mode's own colours.
void clear(Picture& picture) {
    for (uint8_t& pixel : picture.pixels) pixel = 0;
    for (int i = 0; i < ScreenColours; ++i) picture.palette[i] = colour_rgb(PaletteTable[i]);
    picture.palette[0] = colour_rgb(StartBackground);
}

void set(Picture& picture, int x, int y, uint8_t index) { picture.pixels[y * ScreenWidth + x] = index; }

struct PixelCase {
    const char* name;
    int expected_x, expected_y, actual_x, actual_y;
    int tolerance;
    bool matched;
};

const PixelCase PixelCases[] = {
    {"the same place", 100, 100, 100, 100, 0, true},
    {"one across, tolerance 0", 100, 100, 101, 100, 0, false},
    {"one across, tolerance 1", 100, 100, 101, 100, 1, true},
    {"diagonal counts as one", 100, 100, 101, 101, 1, true},
    {"two down, tolerance 1", 100, 100, 100, 102, 1, false},
    {"two diagonally, tolerance 2", 100, 100, 98, 98, 2, true},
    {"at the top left corner", 0, 0, 1, 1, 1, true},
    {"at the bottom right corner", 639, 479, 638, 478, 1, true},
    {"past the corner's reach", 639, 479, 637, 479, 1, false},
};

TEST(ComparePictures, ToleranceIsAChebyshevDistance) {
    for (const PixelCase& c : PixelCases) {
        SCOPED_TRACE(c.name);
        clear(Expected);
        clear(Actual);
        set(Expected, c.expected_x, c.expected_y, 14);
        set(Actual, c.actual_x, c.actual_y, 14);
        const PictureComparison result = compare_pictures(Expected, Actual, c.tolerance);
        EXPECT_EQ(result.expected_drawn, 1);
        EXPECT_EQ(result.actual_drawn, 1);
        EXPECT_EQ(result.missing, c.matched ? 0 : 1);
        EXPECT_EQ(result.extra, c.matched ? 0 : 1);
        EXPECT_TRUE(result.background_matches);
    }
}

// A full picture at a wide tolerance, where matches are found by spreading
// each colour over the screen rather than by searching around each pixel.
TEST(ComparePictures, AFullPictureAtAWideTolerance) {
    clear(Expected);
    clear(Actual);
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            set(Expected, x, y, 14);
            // The centres of 7 by 7 blocks: 91 across, the last at x = 633,
            // and 69 down, the last at y = 479. Every pixel lies within 3 of
            // one but for the last 3 columns.
            if (x % 7 == 3 && y % 7 == 3) set(Actual, x, y, 14);
        }
    }
    PictureComparison result = compare_pictures(Expected, Actual, 3);
    EXPECT_EQ(result.expected_drawn, ScreenWidth * ScreenHeight);
    EXPECT_EQ(result.actual_drawn, 91 * 69);
    EXPECT_EQ(result.missing, 3 * ScreenHeight);
    EXPECT_EQ(result.extra, 0);
    // At 2 the pixels between the blocks' squares of 5 by 5 are left too: 5
    // columns a centre, and 5 rows a centre but the last, cut to 3.
    result = compare_pictures(Expected, Actual, 2);
    const int64_t covered = int64_t{91} * 5 * (68 * 5 + 3);
    EXPECT_EQ(result.missing, ScreenWidth * ScreenHeight - covered);
    EXPECT_EQ(result.extra, 0);
}

TEST(ComparePictures, ColoursAreComparedAsTheyLook) {
    clear(Expected);
    clear(Actual);
    // Index 1 is the start background's blue: not seen, not drawn.
    set(Expected, 10, 10, 1);
    // Another colour beside the pixel does not match it.
    set(Expected, 20, 20, 14);
    set(Actual, 20, 21, 13);
    PictureComparison result = compare_pictures(Expected, Actual, 1);
    EXPECT_EQ(result.expected_drawn, 1);
    EXPECT_EQ(result.missing, 1);
    EXPECT_EQ(result.extra, 1);
    // A yellow pixel does not match a background that is yellow.
    clear(Actual);
    Actual.palette[0] = colour_rgb(PaletteTable[14]);
    result = compare_pictures(Expected, Actual, 1);
    EXPECT_EQ(result.actual_drawn, 0);
    EXPECT_EQ(result.missing, 1);
    EXPECT_FALSE(result.background_matches);
}

}  // namespace
