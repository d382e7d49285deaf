// Ellipses: small pictures, closed outlines drawn once, the box's centre and
// corners, the controls, and figures far off or far larger than the screen
// checked pixel by pixel against the rule that picks their pixels.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw/screen.h"

using namespace kospel;

namespace {

struct Box {
    int x1, y1, x2, y2;
};

std::string describe(const Box& b) {
    return std::to_string(b.x1) + "," + std::to_string(b.y1) + " " + std::to_string(b.x2) + "," + std::to_string(b.y2);
}

// The rule, pixel by pixel: a pixel is inside when its centre lies within
// the ellipse grown by half a pixel, and on the outline when it is inside
// with a neighbour outside, away from the centre, unless it is the outer
// corner of three pixels (a run along its row that the row nearer the axis
// continues straight on).
class EllipseRule {
public:
    explicit EllipseRule(const Box& box)
        : cx_((int64_t{box.x1} + box.x2) / 2),
          cy_((int64_t{box.y1} + box.y2) / 2),
          a_(std::abs(int64_t{box.x2} - box.x1) / 2),
          b_(std::abs(int64_t{box.y2} - box.y1) / 2),
          empty_(box.x1 == box.x2 || box.y1 == box.y2) {}

    bool inside(int x, int y) const { return !empty_ && quadrant_inside(std::abs(x - cx_), std::abs(y - cy_)); }

    bool outline(int x, int y) const {
        if (empty_) return false;
        const int64_t u = std::abs(x - cx_), v = std::abs(y - cy_);
        if (!quadrant_inside(u, v)) return false;
        if (quadrant_inside(u + 1, v) && quadrant_inside(u, v + 1)) return false;
        const bool corner = v >= 1 && u >= 1 && !quadrant_inside(u + 1, v) && !quadrant_inside(u - 1, v + 1) &&
                            !quadrant_inside(u + 1, v - 1);
        return !corner;
    }

private:
    bool quadrant_inside(int64_t u, int64_t v) const {
        using Wide = unsigned __int128;
        const Wide p = 2 * a_ + 1, q = 2 * b_ + 1;
        return Wide(4) * Wide(u * u) * q * q + Wide(4) * Wide(v * v) * p * p <= p * p * q * q;
    }

    int64_t cx_, cy_, a_, b_;
    bool empty_;
};

class ScreenEllipseTest : public ::testing::Test {
protected:
    bool at(int x, int y) const { return screen->pixel(x, y) != 0; }

    int lit() const {
        int count = 0;
        for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) count += screen->pixels()[i] != 0;
        return count;
    }

    std::vector<uint8_t> drawn(int control, const Box& b) {
        screen->reset();
        screen->ellipse(control, b.x1, b.y1, b.x2, b.y2);
        return {screen->pixels(), screen->pixels() + ScreenWidth * ScreenHeight};
    }

    // The rows y0 to y0 + rows - 1, columns x0 to x0 + columns - 1, as '#'
    // for a lit pixel and '.' for index 0.
    std::string picture(int x0, int y0, int columns, int rows) const {
        std::string text;
        for (int y = y0; y < y0 + rows; ++y) {
            for (int x = x0; x < x0 + columns; ++x) text += at(x, y) ? '#' : '.';
            text += '\n';
        }
        return text;
    }

    std::unique_ptr<Screen> screen = std::make_unique<Screen>();
};

TEST_F(ScreenEllipseTest, SmallFiguresMatchTheirPictures) {
    // Each picture shows the box with a margin of one pixel.
    const struct {
        Box box;
        const char* expected;
    } cases[] = {
        {{11, 11, 13, 13},
         ".....\n"
         "..#..\n"
         ".#.#.\n"
         "..#..\n"
         ".....\n"},
        {{11, 11, 21, 21},
         ".............\n"
         "....#####....\n"
         "...#.....#...\n"
         "..#.......#..\n"
         ".#.........#.\n"
         ".#.........#.\n"
         ".#.........#.\n"
         ".#.........#.\n"
         ".#.........#.\n"
         "..#.......#..\n"
         "...#.....#...\n"
         "....#####....\n"
         ".............\n"},
        {{11, 11, 23, 15},
         "...............\n"
         "....#######....\n"
         "..##.......##..\n"
         ".#...........#.\n"
         "..##.......##..\n"
         "....#######....\n"
         "...............\n"},
        {{11, 11, 15, 23},
         ".......\n"
         "...#...\n"
         "..#.#..\n"
         "..#.#..\n"
         ".#...#.\n"
         ".#...#.\n"
         ".#...#.\n"
         ".#...#.\n"
         ".#...#.\n"
         ".#...#.\n"
         ".#...#.\n"
         "..#.#..\n"
         "..#.#..\n"
         "...#...\n"
         ".......\n"},
    };
    for (const auto& c : cases) {
        drawn(2, c.box);
        const int columns = c.box.x2 - c.box.x1 + 3, rows = c.box.y2 - c.box.y1 + 3;
        EXPECT_EQ(picture(c.box.x1 - 1, c.box.y1 - 1, columns, rows), c.expected) << describe(c.box);
    }
}

TEST_F(ScreenEllipseTest, FillTakesTheOutlineAndItsInside) {
    screen->ellipse(3, 11, 11, 19, 19);
    EXPECT_EQ(picture(10, 10, 11, 11),
              "...........\n"
              "...#####...\n"
              "..#######..\n"
              ".#########.\n"
              ".#########.\n"
              ".#########.\n"
              ".#########.\n"
              ".#########.\n"
              "..#######..\n"
              "...#####...\n"
              "...........\n");
}

// Closed: no gap lets a step along a row or column through from outside to
// a pixel well inside. Thin: no square of four pixels holds three of the
// outline. Drawn once: every write lands on a new pixel.
TEST_F(ScreenEllipseTest, OutlinesAreClosedThinSymmetricAndDrawnOnce) {
    const struct {
        int a, b;
    } sizes[] = {{1, 1},  {2, 2},  {3, 3},  {5, 5},   {12, 12}, {50, 50},  {100, 100}, {239, 239}, {1, 30},
                 {30, 1}, {2, 18}, {18, 2}, {300, 7}, {7, 230}, {150, 90}, {90, 150},  {319, 239}, {4, 2}};
    const int cx = 320, cy = 240;
    for (const auto& s : sizes) {
        const Box box{cx - s.a, cy - s.b, cx + s.a, cy + s.b};
        const std::vector<uint8_t> fill = drawn(3, box);
        drawn(2, box);
        const std::string where = std::to_string(s.a) + "x" + std::to_string(s.b);
        EXPECT_EQ(screen->plotted(), uint64_t(lit())) << where;

        std::vector<char> reached(ScreenWidth * ScreenHeight, 0);
        std::vector<int> stack = {0};
        reached[0] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % ScreenWidth, y = p / ScreenWidth;
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : steps) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx < 0 || ny < 0 || nx >= ScreenWidth || ny >= ScreenHeight) continue;
                const int n = ny * ScreenWidth + nx;
                if (reached[n] || at(nx, ny)) continue;
                reached[n] = 1;
                stack.push_back(n);
            }
        }
        int leaks = 0, asymmetric = 0, outside_fill = 0, thick = 0;
        for (int y = 1; y < ScreenHeight - 1; ++y)
            for (int x = 1; x < ScreenWidth - 1; ++x) {
                bool deep = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) deep = deep && fill[(y + dy) * ScreenWidth + x + dx] != 0;
                leaks += deep && reached[y * ScreenWidth + x];
                thick += at(x, y) + at(x + 1, y) + at(x, y + 1) + at(x + 1, y + 1) >= 3;
                outside_fill += at(x, y) && fill[y * ScreenWidth + x] == 0;
                const int mx = 2 * cx - x, my = 2 * cy - y;
                if (mx >= 0 && mx < ScreenWidth && my >= 0 && my < ScreenHeight)
                    asymmetric += at(x, y) != at(mx, y) || at(x, y) != at(x, my);
                const int tx = cx + (y - cy), ty = cy + (x - cx);
                if (s.a == s.b && ty >= 0 && ty < ScreenHeight) asymmetric += at(x, y) != at(tx, ty);
            }
        EXPECT_EQ(leaks, 0) << where;
        EXPECT_EQ(thick, 0) << where;
        EXPECT_EQ(asymmetric, 0) << where;
        EXPECT_EQ(outside_fill, 0) << where;
        EXPECT_TRUE(at(cx + s.a, cy) && at(cx - s.a, cy) && at(cx, cy + s.b) && at(cx, cy - s.b)) << where;
    }
}

// Boxes on the screen and far beyond it, up to half-axes of 32767, where the
// visible part is a short stretch of a long flat or steep edge.
TEST_F(ScreenEllipseTest, OutlineAndFillFollowTheRuleWhereverTheyLie) {
    const Box boxes[] = {
        {270, 190, 370, 290},
        {10, 10, 15, 14},
        {-5, 100, 0, 104},
        {600, 440, 700, 540},
        {-32768, -32768, 32767, 300},
        {-32768, 230, 32767, 250},
        {300, -32768, 340, 32767},
        {-32300, -16060, 300, 16540},
        {-1000, 470, 639, 32767},
        {-400, -300, 1039, 779},
        {320, 240, 321, 241},
        {100, 200, 101, 260},
        {100, 200, 180, 201},
        {11, 11, 13, 13},
        {300, 200, 340, 210},
        {50, 50, 59, 53},
    };
    for (const Box& box : boxes) {
        const EllipseRule rule(box);
        for (int control : {2, 3}) {
            drawn(control, box);
            int wrong = 0, count = 0;
            for (int y = 0; y < ScreenHeight; ++y)
                for (int x = 0; x < ScreenWidth; ++x) {
                    const bool expected = control == 2 ? rule.outline(x, y) : rule.inside(x, y);
                    wrong += at(x, y) != expected;
                    count += expected;
                }
            EXPECT_EQ(wrong, 0) << describe(box) << " control " << control;
            EXPECT_EQ(screen->plotted(), uint64_t(count)) << describe(box) << " control " << control;
        }
    }
}

TEST_F(ScreenEllipseTest, OutlinesRoundTheWholeScreenKeepThePixelsNearItsCorners) {
    // Outlines that pass just inside or just outside the screen's corners:
    // a figure whose outline misses the screen is dismissed without walking
    // its rows, and one that touches it must keep every pixel.
    std::vector<Box> boxes;
    for (int r = 396; r <= 404; ++r) boxes.push_back({320 - r, 240 - r, 320 + r, 240 + r});
    for (int r = 1395; r <= 1403; ++r) boxes.push_back({-1000 - r, 300 - r, -1000 + r, 300 + r});
    for (int a = 448; a <= 456; ++a) boxes.push_back({320 - a, 240 - 340, 320 + a, 240 + 340});
    for (int b = 13000; b <= 13600; b += 50) boxes.push_back({320 - 330, 240 - b, 320 + 330, 240 + b});
    int touching = 0, missing = 0;
    for (const Box& box : boxes) {
        const EllipseRule rule(box);
        drawn(2, box);
        int wrong = 0, count = 0;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) {
                const bool expected = rule.outline(x, y);
                wrong += at(x, y) != expected;
                count += expected;
            }
        EXPECT_EQ(wrong, 0) << describe(box);
        (count > 0 ? touching : missing) += 1;
    }
    // The table straddles the edge: some outlines reach the screen, some not.
    EXPECT_GT(touching, 0);
    EXPECT_GT(missing, 0);
}

TEST_F(ScreenEllipseTest, CentreIsCutTowardZero) {
    // (-5 + 0) / 2 is -2, so the half-axis 2 reaches column 0.
    screen->ellipse(2, -5, 100, 0, 104);
    EXPECT_TRUE(at(0, 102));
    EXPECT_EQ(drawn(2, {10, 10, 15, 14}), drawn(2, {10, 10, 14, 14}));
}

TEST_F(ScreenEllipseTest, CornersInAnyOrderDrawTheSame) {
    for (int control : {2, 3}) {
        const std::vector<uint8_t> expected = drawn(control, {270, 190, 370, 290});
        EXPECT_EQ(drawn(control, {370, 290, 270, 190}), expected);
        EXPECT_EQ(drawn(control, {370, 190, 270, 290}), expected);
        EXPECT_EQ(drawn(control, {270, 290, 370, 190}), expected);
    }
}

TEST_F(ScreenEllipseTest, OnlyControlsTwoAndThreeDraw) {
    for (int control : {0, 1, 4, -1, -2, 255, 258}) {
        drawn(control, {270, 190, 370, 290});
        EXPECT_EQ(lit(), 0) << control;
    }
}

TEST_F(ScreenEllipseTest, ZeroWidthOrHeightDrawsNothing) {
    for (int control : {2, 3}) {
        for (const Box& box : {Box{320, 240, 320, 290}, Box{270, 240, 370, 240}, Box{320, 240, 320, 240}}) {
            drawn(control, box);
            EXPECT_EQ(lit(), 0) << describe(box);
        }
    }
}

// Nothing of these reaches the screen, some with huge half-axes; a clipped
// figure writes no pixel at all. The last two hold the screen inside.
TEST_F(ScreenEllipseTest, FiguresOffTheScreenDrawNothing) {
    const struct {
        Box box;
        bool holds_screen;
    } cases[] = {
        {{-5100, 140, -4900, 340}, false},    {{-32768, -32768, -20000, -20000}, false},
        {{700, -100, 32767, 600}, false},     {{-32768, 481, 32767, 32767}, false},
        {{-32768, -32768, 32767, -2}, false}, {{-9, -9, -2, -2}, false},
        {{641, 0, 700, 479}, false},          {{0, -32768, 639, -480}, false},
        {{-2000, -2000, 2640, 2480}, true},   {{-32768, -32768, 32767, 32767}, true},
    };
    for (const auto& c : cases) {
        drawn(2, c.box);
        EXPECT_EQ(screen->plotted(), 0u) << describe(c.box);
        if (c.holds_screen) continue;
        drawn(3, c.box);
        EXPECT_EQ(screen->plotted(), 0u) << describe(c.box) << " filled";
    }
}

TEST_F(ScreenEllipseTest, FiguresKeepTheCurrentPoint) {
    screen->move_to(17, 23);
    screen->ellipse(2, 0, 0, 100, 100);
    screen->ellipse(3, 0, 0, 100, 100);
    screen->arc(0, 0, 100, 100, 50, 100, 100, 50);
    EXPECT_EQ(screen->current_x(), 17);
    EXPECT_EQ(screen->current_y(), 23);
}

}  // namespace
