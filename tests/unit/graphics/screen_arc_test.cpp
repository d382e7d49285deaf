// Arcs: the turtle's quarters and three quarters, vectors of the same
// direction, and arcs as parts of the whole outline, which two arcs with
// their vectors exchanged cover together.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw/screen.h"

using namespace kospel;

namespace {

struct ArcCase {
    int x1, y1, x2, y2, x3, y3, x4, y4;
};

std::string describe(const ArcCase& c) {
    return "box " + std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2) + "," +
           std::to_string(c.y2) + " from " + std::to_string(c.x3) + "," + std::to_string(c.y3) + " to " +
           std::to_string(c.x4) + "," + std::to_string(c.y4);
}

class ScreenArcTest : public ::testing::Test {
protected:
    using Pixels = std::vector<uint8_t>;

    Pixels arc(const ArcCase& c) {
        screen->reset();
        screen->arc(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
        EXPECT_EQ(screen->plotted(), uint64_t(lit(pixels()))) << describe(c);
        return pixels();
    }

    Pixels outline(const ArcCase& c) {
        screen->reset();
        screen->ellipse(2, c.x1, c.y1, c.x2, c.y2);
        return pixels();
    }

    Pixels pixels() const { return {screen->pixels(), screen->pixels() + ScreenWidth * ScreenHeight}; }

    static int lit(const Pixels& p) {
        int count = 0;
        for (uint8_t v : p) count += v != 0;
        return count;
    }

    // Checks that the arc has exactly the outline's pixels (dx, dy) from
    // (cx, cy) that `wanted` picks, and that it has some.
    template <class Wanted>
    void expect_part(const ArcCase& c, int cx, int cy, Wanted wanted) {
        const Pixels whole = outline(c);
        const Pixels part = arc(c);
        int wrong = 0, count = 0;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) {
                const bool expected = whole[y * ScreenWidth + x] != 0 && wanted(x - cx, y - cy);
                wrong += (part[y * ScreenWidth + x] != 0) != expected;
                count += expected;
            }
        EXPECT_EQ(wrong, 0) << describe(c);
        EXPECT_GT(count, 0) << describe(c);
    }

    std::unique_ptr<Screen> screen = std::make_unique<Screen>();
};

// What ARC draws from (320, 240) at heading 0: ARC 50 90, ARC 50 -90 and
// ARC -50 90, with the points the command computes.
TEST_F(ScreenArcTest, TurtleQuartersRunCounterClockwiseOnTheScreen) {
    const ArcCase lower_right{270, 190, 370, 290, 320, 290, 370, 240};
    expect_part(lower_right, 320, 240, [](int dx, int dy) { return dx >= 0 && dy >= 0; });
    EXPECT_TRUE(screen->pixel(320, 290) && screen->pixel(370, 240));

    // From the bottom through the right, the top and the left.
    const ArcCase all_but_lower_left{270, 190, 370, 290, 320, 290, 270, 240};
    expect_part(all_but_lower_left, 320, 240, [](int dx, int dy) { return !(dx < 0 && dy > 0); });
    EXPECT_TRUE(screen->pixel(320, 190) && screen->pixel(270, 240) && screen->pixel(370, 240));

    const ArcCase upper_left{370, 290, 270, 190, 320, 190, 270, 240};
    expect_part(upper_left, 320, 240, [](int dx, int dy) { return dx <= 0 && dy <= 0; });
}

TEST_F(ScreenArcTest, HalfTurnFromRightPassesTheTop) {
    expect_part({200, 100, 440, 380, 500, 240, 100, 240}, 320, 240, [](int, int dy) { return dy <= 0; });
    expect_part({200, 100, 440, 380, 100, 240, 500, 240}, 320, 240, [](int, int dy) { return dy >= 0; });
}

// A vector of length 0 is taken to point right.
TEST_F(ScreenArcTest, VectorOfLengthZeroPointsRight) {
    expect_part({270, 190, 370, 290, 320, 240, 320, 100}, 320, 240, [](int dx, int dy) { return dx >= 0 && dy <= 0; });
}

// ARC 50 0 and ARC 50 360 give the same point twice; a longer vector of the
// same direction is the same direction.
TEST_F(ScreenArcTest, VectorsOfTheSameDirectionDrawNothing) {
    const ArcCase cases[] = {
        {270, 190, 370, 290, 320, 290, 320, 290},
        {270, 190, 370, 290, 320, 290, 320, 400},
        {270, 190, 370, 290, 330, 250, 350, 270},
        {100, 100, 300, 200, 300, 150, 250, 150},
    };
    for (const auto& c : cases) EXPECT_EQ(lit(arc(c)), 0) << describe(c);
}

TEST_F(ScreenArcTest, EmptyBoxesAndFarOffArcsDrawNothing) {
    const ArcCase cases[] = {
        {320, 240, 320, 240, 320, 240, 370, 240},           {320, 190, 320, 290, 320, 290, 370, 240},
        {270, 240, 370, 240, 320, 290, 370, 240},           {-5000, -5000, -4000, -4000, -4500, -4000, -4000, -4500},
        {-32768, -32768, 32767, 32767, 32767, 0, 0, 32767},
    };
    for (const auto& c : cases) EXPECT_EQ(lit(arc(c)), 0) << describe(c);
}

// Every arc lies on the outline; an arc and the arc with its vectors
// exchanged together make the whole outline and share only the pixels on
// the two vectors' rays.
TEST_F(ScreenArcTest, ArcsWithExchangedVectorsMakeTheWholeOutline) {
    const int boxes[][4] = {
        {270, 190, 370, 290},         {100, 200, 540, 260},    {300, 20, 340, 460},
        {-32768, -32768, 32767, 300}, {-500, 100, 700, 30000}, {315, 235, 325, 245},
    };
    const int vectors[][4] = {
        {0, 1, 1, 0},  {0, 1, -1, 0},     {3, -7, -2, 5},      {1, 0, -1, 0}, {5, 5, 5, 6},
        {-9, 2, 8, 1}, {100, 1, 100, -1}, {1, -100, -1, -100}, {0, -1, 0, 1},
    };
    for (const auto& b : boxes) {
        const int cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
        for (const auto& v : vectors) {
            const ArcCase there{b[0], b[1], b[2], b[3], cx + v[0], cy + v[1], cx + v[2], cy + v[3]};
            const ArcCase back{b[0], b[1], b[2], b[3], cx + v[2], cy + v[3], cx + v[0], cy + v[1]};
            const Pixels whole = outline(there);
            const Pixels one = arc(there);
            const Pixels other = arc(back);
            int outside = 0, missing = 0, shared_off_the_rays = 0;
            for (int y = 0; y < ScreenHeight; ++y)
                for (int x = 0; x < ScreenWidth; ++x) {
                    const int i = y * ScreenWidth + x;
                    const int64_t dx = x - cx, dy = y - cy;
                    auto on_ray = [&](int vx, int vy) { return vx * dy - vy * dx == 0 && vx * dx + vy * dy >= 0; };
                    outside += (one[i] || other[i]) && !whole[i];
                    missing += whole[i] && !one[i] && !other[i];
                    shared_off_the_rays += one[i] && other[i] && !on_ray(v[0], v[1]) && !on_ray(v[2], v[3]);
                }
            const std::string where = describe(there);
            EXPECT_EQ(outside, 0) << where;
            EXPECT_EQ(missing, 0) << where;
            EXPECT_EQ(shared_off_the_rays, 0) << where;
        }
    }
}

}  // namespace
