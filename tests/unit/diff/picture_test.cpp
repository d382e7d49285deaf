// Comparing scenes: Chebyshev distance within the tolerance, colours by
// what they look like, the edges of the screen; ink covered by another
// colour, groups of unmatched pixels and what they are.
#include "diff/picture.h"

#include <memory>

#include <gtest/gtest.h>

using namespace kospel;

namespace {

// Large: kept off the stack, made once.
Scene& expected_scene() {
    static const auto scene = std::make_unique<Scene>();
    return *scene;
}
Scene& actual_scene() {
    static const auto scene = std::make_unique<Scene>();
    return *scene;
}
SceneComparer& comparer() {
    static SceneComparer c;
    return c;
}

Scene& Expected = expected_scene();
Scene& Actual = actual_scene();

// A blue background and the mode's own colours, nothing painted.
void clear(Scene& scene) {
    for (uint8_t& pixel : scene.pixels) pixel = 0;
    for (uint16_t& painted : scene.painted) painted = 0;
    for (int i = 0; i < ScreenColours; ++i) scene.palette[i] = colour_rgb(PaletteTable[i]);
    scene.palette[0] = colour_rgb(StartBackground);
}

// The pixel painted in the colour, on top of whatever painted it before.
void set(Scene& scene, int x, int y, uint8_t index) {
    scene.pixels[y * ScreenWidth + x] = index;
    scene.painted[y * ScreenWidth + x] = static_cast<uint16_t>(scene.painted[y * ScreenWidth + x] | 1U << index);
}

SceneComparison compare_pictures(const Scene& expected, const Scene& actual, int tolerance) {
    return comparer().compare(expected, actual, tolerance);
}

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
        const SceneComparison result = compare_pictures(Expected, Actual, c.tolerance);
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
    SceneComparison result = compare_pictures(Expected, Actual, 3);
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
    SceneComparison result = compare_pictures(Expected, Actual, 1);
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

// Two lines of two colours crossing: whichever is drawn last shows at the
// crossing, and the other's ink lies under it. Either order matches the
// other, at any tolerance.
TEST(ComparePictures, TheOrderOfCrossingLinesDoesNotMatter) {
    const auto draw = [](Scene& scene, bool across_last) {
        clear(scene);
        for (int pass = 0; pass < 2; ++pass) {
            const bool across = (pass == 1) == across_last;
            for (int i = 100; i <= 200; ++i) {
                if (across) set(scene, i, 150, 14);
                else set(scene, 150, i, 12);
            }
        }
    };
    draw(Expected, true);
    draw(Actual, false);
    for (const int tolerance : {0, 1}) {
        const SceneComparison result = compare_pictures(Expected, Actual, tolerance);
        EXPECT_EQ(result.missing, 0) << tolerance;
        EXPECT_EQ(result.extra, 0) << tolerance;
        EXPECT_EQ(result.group_count, 0) << tolerance;
    }
}

// What is covered need not be drawn: a line hidden under another colour in
// the reference may be left out.
TEST(ComparePictures, CoveredInkNeedNotBeDrawn) {
    clear(Expected);
    clear(Actual);
    for (int x = 100; x <= 140; ++x) {
        set(Expected, x, 300, 6);
        set(Expected, x, 300, 15);
        set(Actual, x, 300, 15);
    }
    const SceneComparison result = compare_pictures(Expected, Actual, 1);
    EXPECT_EQ(result.missing + result.extra, 0);
}

// Unmatched pixels are gathered into groups of one colour that touch: a
// missing line is one group, found to be a line with its ends; stray pixels
// apart are groups of their own; the largest groups come first.
TEST(ComparePictures, GroupsOfUnmatchedPixels) {
    clear(Expected);
    clear(Actual);
    for (int x = 200; x <= 236; ++x) set(Expected, x, 100, 6);  // missing: 37 pixels
    set(Actual, 10, 10, 14);                                    // two stray pixels apart
    set(Actual, 600, 400, 14);
    set(Actual, 601, 401, 14);  // touching the one before, diagonally
    const SceneComparison result = compare_pictures(Expected, Actual, 1);
    EXPECT_EQ(result.missing, 37);
    EXPECT_EQ(result.extra, 3);
    EXPECT_EQ(result.group_count, 3);
    EXPECT_EQ(result.largest_group, 37);
    ASSERT_EQ(result.kept, 3);
    const Group& line = result.groups[0];
    EXPECT_TRUE(line.missing);
    EXPECT_EQ(line.colour, 6);
    EXPECT_EQ(line.other, -1);
    EXPECT_EQ(line.shape, Shape::Line);
    EXPECT_EQ(line.x1, 200);
    EXPECT_EQ(line.x2, 236);
    EXPECT_EQ(line.y1, 100);
    EXPECT_EQ(line.y2, 100);
    EXPECT_EQ(result.groups[1].pixels, 2);
    EXPECT_FALSE(result.groups[1].missing);
    EXPECT_EQ(result.groups[1].left, 600);
    EXPECT_EQ(result.groups[1].bottom, 401);
    EXPECT_EQ(result.groups[2].pixels, 1);
}

// Two lines meeting, as a roof's, are one group: a bent line, with its
// corner; three sides of a box are not.
TEST(ComparePictures, ABentLineAndWhatIsNone) {
    clear(Expected);
    clear(Actual);
    for (int i = 0; i <= 40; ++i) {
        set(Actual, 100 + i, 200 - i, 12);
        set(Actual, 180 - i, 200 - i, 12);
    }
    SceneComparison result = compare_pictures(Expected, Actual, 1);
    ASSERT_EQ(result.kept, 1);
    EXPECT_EQ(result.groups[0].shape, Shape::Bent);
    EXPECT_EQ(result.groups[0].corner_x, 140);
    EXPECT_EQ(result.groups[0].corner_y, 160);
    clear(Actual);
    for (int i = 0; i <= 40; ++i) {
        set(Actual, 300, 300 + i, 14);
        set(Actual, 300 + i, 340, 14);
        set(Actual, 340, 300 + i, 14);
    }
    result = compare_pictures(Expected, Actual, 1);
    ASSERT_EQ(result.kept, 1);
    EXPECT_EQ(result.groups[0].shape, Shape::Pixels);
}

// A line in another colour where one is expected: its group knows the
// colour the other scene has there. A filled block is no line.
TEST(ComparePictures, AGroupKnowsTheColourExpectedWhereItLies) {
    clear(Expected);
    clear(Actual);
    for (int i = 0; i <= 50; ++i) {
        set(Expected, 300 + i, 200 - i, 12);
        set(Actual, 300 + i, 200 - i, 4);
    }
    for (int y = 400; y < 410; ++y)
        for (int x = 20; x < 40; ++x) set(Actual, x, y, 2);
    const SceneComparison result = compare_pictures(Expected, Actual, 1);
    ASSERT_EQ(result.kept, 3);
    const Group& block = result.groups[0];
    EXPECT_EQ(block.pixels, 200);
    EXPECT_EQ(block.shape, Shape::Pixels);
    EXPECT_EQ(block.other, -1);
    for (int i = 1; i <= 2; ++i) {
        const Group& g = result.groups[i];
        EXPECT_EQ(g.pixels, 51);
        EXPECT_EQ(g.shape, Shape::Line);
        // The extra red line says light red is expected there, the missing
        // light red one that red is drawn there.
        EXPECT_EQ(g.other, g.missing ? 4 : 12);
        EXPECT_EQ(g.colour, g.missing ? 12 : 4);
    }
}

}  // namespace
