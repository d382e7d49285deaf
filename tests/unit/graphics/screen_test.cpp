// The screen's state and colours, and its lines: end points, symmetry, and
// clipping that keeps exactly the on-screen pixels of the whole line.
#include "draw/screen.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "draw/palette.h"

using namespace kospel;

namespace {

// These tests drive a Screen through its drawing and state calls, then read back its pixels,
// palette, plot count and current point. The fixture holds one Screen that a test's calls change
// in turn, so the order of calls within a test matters. Lines are judged in two ways: against
// pixels written out by hand, and against reference_line, which works out a whole segment without
// clipping and is then filtered by on_screen. The clipping test combines both helpers over fixed
// and pseudo-random segments.
class ScreenTest : public ::testing::Test {
protected:
    // Counts distinct pixels with a non-zero index, so drawing in colour 0 is invisible to it and
    // a pixel set twice counts once. Tests that care about repeated plotting use plotted()
    // instead.
    int lit() const {
        int count = 0;
        for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) count += screen->pixels()[i] != 0;
        return count;
    }

    void line(int x0, int y0, int x1, int y1) {
        screen->move_to(x0, y0);
        screen->line_to(x1, y1);
    }

    std::unique_ptr<Screen> screen = std::make_unique<Screen>();
};

// The pixels of the segment by their definition, walked over its whole
// length: along the major axis from the end with the smaller major
// coordinate, the minor coordinate moves i * dv / du, rounded to the nearest
// with halves toward the far end.
std::vector<std::pair<int, int>> reference_line(int x0, int y0, int x1, int y1) {
    // A line at exactly 45 degrees is not steep, so x stays its major axis.
    const bool steep = std::abs(int64_t{y1} - y0) > std::abs(int64_t{x1} - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    // This comes after the axes are exchanged, so it orders the ends by the major coordinate. Both
    // directions of a segment then become the same walk, halves included.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int64_t du = int64_t{x1} - x0, dv = std::abs(int64_t{y1} - y0);
    const int step = y1 >= y0 ? 1 : -1;
    std::vector<std::pair<int, int>> pixels;
    for (int64_t i = 0; i <= du; ++i) {
        // Adding du before dividing by 2 * du rounds to the nearest, with halves going up, away
        // from the starting end. From (10,10) to (12,11), du is 2 and dv is 1, so i = 1 gives (2 +
        // 2) / 4 = 1 and the pixel (11,11). The product needs 64 bits: ends 65535 apart on both
        // axes take it past eight thousand million. When du is 0 the segment is a single point,
        // and the division must be avoided.
        const int64_t k = du == 0 ? 0 : (2 * i * dv + du) / (2 * du);
        const int u = static_cast<int>(x0 + i), v = static_cast<int>(y0 + step * k);
        // For a steep line u is really y, so the pair is turned back into x, y order.
        pixels.emplace_back(steep ? v : u, steep ? u : v);
    }
    return pixels;
}

bool on_screen(int x, int y) { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }

TEST_F(ScreenTest, ResetGivesTheModesStartState) {
    screen->set_colour(3);
    screen->set_background(0x003F0000);
    line(0, 0, 639, 479);
    screen->reset();
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(screen->plotted(), 0u);
    EXPECT_EQ(screen->colour(), 15);
    EXPECT_EQ(screen->current_x(), 320);
    EXPECT_EQ(screen->current_y(), 240);
    for (int i = 0; i < ScreenColours; ++i) EXPECT_EQ(screen->palette_entry(i), PaletteTable[i]) << i;
}

TEST_F(ScreenTest, ColourOutsideTheIndicesSelectsFifteen) {
    // An index out of range is neither wrapped nor stripped of its sign: 16 gives 15, not 0, and
    // -15 gives 15 just as -1 does.
    const struct {
        int given, chosen;
    } cases[] = {{0, 0}, {7, 7}, {15, 15}, {16, 15}, {-1, 15}, {-15, 15}, {StartDrawingColour, 15}, {-32768, 15}};
    for (const auto& c : cases) {
        screen->set_colour(c.given);
        EXPECT_EQ(screen->colour(), c.chosen) << c.given;
    }
    // Drawing has to use the chosen index too, not just report it through colour().
    screen->set_colour(-1);
    line(10, 10, 10, 10);
    EXPECT_EQ(screen->pixel(10, 10), 15);
}

TEST_F(ScreenTest, BackgroundRecoloursIndexZeroWithoutTouchingPixels) {
    screen->set_colour(0);
    line(5, 5, 9, 5);
    screen->set_colour(4);
    line(5, 6, 9, 6);
    // The background is set after both lines are drawn, so the pixel checks show that only the
    // palette entry changed. Red is in the lowest byte.
    screen->set_background(0x0000002A);  // red 42
    EXPECT_EQ(screen->palette_entry(0), 0x0000002Au);
    EXPECT_EQ(screen->pixel(7, 5), 0);
    EXPECT_EQ(screen->pixel(7, 6), 4);
    Rgb rgb = screen->palette_rgb(0);
    // Six-bit levels are spread over the full eight-bit range: 42 * 255 / 63 = 170, 21 gives 85
    // and 63 gives 255.
    EXPECT_EQ(rgb.red, 170);
    EXPECT_EQ(rgb.green, 0);
    EXPECT_EQ(rgb.blue, 0);
    rgb = screen->palette_rgb(6);  // brown: 42, 21, 0
    EXPECT_EQ(rgb.red, 170);
    EXPECT_EQ(rgb.green, 85);
    EXPECT_EQ(rgb.blue, 0);
    rgb = screen->palette_rgb(15);
    EXPECT_EQ(rgb.red, 255);
    EXPECT_EQ(rgb.green, 255);
    EXPECT_EQ(rgb.blue, 255);
    // The levels have six bits; the two above them do not exist.
    screen->set_background(0x00FFC0FF);
    EXPECT_EQ(screen->palette_entry(0), 0x003F003Fu);
}

TEST_F(ScreenTest, ClearLeavesOnlyIndexZeroAndKeepsTheRest) {
    screen->set_colour(9);
    screen->ellipse(3, 100, 100, 300, 200);
    line(0, 0, 639, 479);
    screen->set_background(0x00151515);
    screen->clear();
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(screen->colour(), 9);
    EXPECT_EQ(screen->palette_entry(0), 0x00151515u);
    // Unlike reset, clear leaves the current point at the end of the last line instead of
    // returning it to the centre.
    EXPECT_EQ(screen->current_x(), 639);
    EXPECT_EQ(screen->current_y(), 479);
}

TEST_F(ScreenTest, GenerationRisesWithEverythingButMoveTo) {
    uint64_t last = screen->generation();
    // Each call also moves the baseline, so it judges only what happened since the previous call.
    // Calling it twice after one change would give false the second time.
    auto rose = [&] {
        const bool up = screen->generation() > last;
        last = screen->generation();
        return up;
    };
    screen->move_to(10, 10);
    EXPECT_FALSE(rose());
    screen->line_to(20, 20);
    EXPECT_TRUE(rose());
    screen->set_colour(3);
    EXPECT_TRUE(rose());
    screen->set_background(0x00003F00);
    EXPECT_TRUE(rose());
    screen->clear();
    EXPECT_TRUE(rose());
    screen->ellipse(2, 0, 0, 10, 10);
    EXPECT_TRUE(rose());
    screen->arc(0, 0, 10, 10, 5, 10, 10, 5);
    EXPECT_TRUE(rose());
    screen->reset();
    EXPECT_TRUE(rose());
}

TEST_F(ScreenTest, LinesMoveTheCurrentPointAndMoveToDrawsNothing) {
    screen->move_to(-100, 700);
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(screen->current_x(), -100);
    EXPECT_EQ(screen->current_y(), 700);
    screen->line_to(50, 60);
    EXPECT_EQ(screen->current_x(), 50);
    EXPECT_EQ(screen->current_y(), 60);
    screen->line_to(50, 60);
    EXPECT_EQ(screen->current_x(), 50);
}

TEST_F(ScreenTest, ForwardHundredDownFromTheCentre) {
    // Both ends are drawn, so a distance of 100 lights 101 pixels.
    line(320, 240, 320, 340);
    EXPECT_EQ(lit(), 101);
    EXPECT_EQ(screen->plotted(), 101u);
    for (int y = 240; y <= 340; ++y) EXPECT_EQ(screen->pixel(320, y), 15) << y;
}

TEST_F(ScreenTest, DiagonalLineStepsBothAxesAtEveryPixel) {
    line(320, 240, 391, 311);
    EXPECT_EQ(lit(), 72);
    for (int i = 0; i <= 71; ++i) EXPECT_EQ(screen->pixel(320 + i, 240 + i), 15) << i;
}

TEST_F(ScreenTest, SinglePointLineDrawsOnePixel) {
    line(0, 479, 0, 479);
    EXPECT_EQ(screen->pixel(0, 479), 15);
    EXPECT_EQ(lit(), 1);
}

TEST_F(ScreenTest, ShallowLineMatchesItsPicture) {
    line(1, 1, 9, 4);
    // With du 8 and dv 3, x = 5 falls exactly halfway between rows 2 and 3, and the half goes to
    // row 3. The empty border catches pixels drawn past either end.
    const char* expected[] = {
        "...........", ".##........", "...##......", ".....###...", "........##.", "...........",
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x) EXPECT_EQ(screen->pixel(x, y) != 0, expected[y][x] == '#') << x << "," << y;
}

// Each segment both ways, including those with halves to round, steep ones,
// and ones that leave the screen.
TEST_F(ScreenTest, LineFromAToBIsTheLineFromBToA) {
    // In the first segment x = 11 lies halfway between two rows. Rounding toward the far end from
    // whichever end was given first would pick row 11 one way and row 10 the other.
    const int segments[][4] = {
        {10, 10, 12, 11},     {10, 10, 11, 12},          {0, 0, 639, 479},          {639, 0, 0, 479},
        {5, 100, 400, 101},   {300, 5, 301, 470},        {17, 3, 91, 40},           {-50, -30, 700, 500},
        {100, 200, 106, 197}, {-32768, 240, 32767, 241}, {320, -32768, 321, 32767}, {-1000, 999, 1500, -1200},
    };
    for (const auto& s : segments) {
        screen->clear();
        line(s[0], s[1], s[2], s[3]);
        // A copy is needed, because the clear and the reversed line below change the same screen.
        std::vector<uint8_t> forward(screen->pixels(), screen->pixels() + ScreenWidth * ScreenHeight);
        screen->clear();
        line(s[2], s[3], s[0], s[1]);
        EXPECT_TRUE(std::equal(forward.begin(), forward.end(), screen->pixels()))
            << s[0] << "," << s[1] << " " << s[2] << "," << s[3];
    }
}

// The pixels a clipped line sets are the on-screen pixels of the whole line,
// each once, however far off its ends lie.
TEST_F(ScreenTest, ClippedLinesKeepExactlyTheirOnScreenPixels) {
    std::vector<std::array<int, 4>> segments = {
        {-32768, -32768, 32767, 32767},
        {-32768, 32767, 32767, -32768},
        {-32768, 240, 32767, 239},
        {-32768, 0, 32767, 479},
        {319, -32768, 320, 32767},
        {-20000, 479, 20000, 480},
        {-5, -7, 645, 490},
        {700, -10, -60, 500},
        {-1, -1, 640, 480},
        {0, 500, 639, -21},
        {-32768, -32768, -1, 479},
        {640, 0, 32767, 32767},
    };
    // The constant seed repeats the same segments from run to run with a given standard library,
    // so a failure can be reproduced.
    std::mt19937 random(20261230);
    std::uniform_int_distribution<int> any(-32768, 32767), near(-800, 1400);
    for (int i = 0; i < 150; ++i) segments.push_back({any(random), any(random), any(random), any(random)});
    for (int i = 0; i < 150; ++i) segments.push_back({near(random), near(random), any(random), any(random)});
    for (const auto& s : segments) {
        // A reset, not just a clear, because the plot count must start from zero for each segment.
        // It also restores colour 15, which the expected pixels use.
        screen->reset();
        line(s[0], s[1], s[2], s[3]);
        std::vector<uint8_t> expected(ScreenWidth * ScreenHeight, 0);
        uint64_t count = 0;
        for (const auto& [x, y] : reference_line(s[0], s[1], s[2], s[3]))
            if (on_screen(x, y)) {
                expected[y * ScreenWidth + x] = 15;
                ++count;
            }
        const std::string where =
            std::to_string(s[0]) + "," + std::to_string(s[1]) + " " + std::to_string(s[2]) + "," + std::to_string(s[3]);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), screen->pixels())) << where;
        // Comparing pixels cannot show one that was plotted twice in the same colour; the count
        // can.
        EXPECT_EQ(screen->plotted(), count) << where;
    }
}

TEST_F(ScreenTest, LinesOffTheScreenDrawNothing) {
    // Some of these cannot be dismissed by their bounding box: the one from (-10,0) to (10,-20000)
    // has a box touching row 0 on the screen, but the line has already left that row before x
    // reaches 0.
    const int segments[][4] = {
        {-32768, -32768, -1, 32767}, {640, -5, 32767, 500},    {-100, -1, 900, -1},    {-100, 480, 900, 480},
        {-32768, -10, 32767, -1},    {-10, 0, 10, -20000},     {-30000, 200, -1, 200}, {650, 500, 32767, 32767},
        {-1, 5, -32768, 32767},      {-32768, 32767, -1, 480},
    };
    for (const auto& s : segments) {
        line(s[0], s[1], s[2], s[3]);
        EXPECT_EQ(screen->plotted(), 0u) << s[0] << "," << s[1] << " " << s[2] << "," << s[3];
    }
}

TEST_F(ScreenTest, CoordinatesBeyondSixteenBitsAreLimited) {
    // The end is limited to 32767, and the horizontal line still covers columns 320 to 639, which
    // makes 320 pixels.
    line(320, 240, 1000000, 240);
    EXPECT_EQ(screen->current_x(), 32767);
    EXPECT_EQ(lit(), 320);
    screen->move_to(-2000000000, 2000000000);
    EXPECT_EQ(screen->current_x(), -32768);
    EXPECT_EQ(screen->current_y(), 32767);
}

}  // namespace
