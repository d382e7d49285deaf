// Ellipses and arcs. One generator walks the rows of a quadrant: the pixels
// whose centres lie inside the ellipse grown by half a pixel, and of those the
// ones on its edge. Outline, fill and arc mirror it into the four quadrants,
// visiting only the rows that reach the screen and clipping each run.
#include <algorithm>
#include <cstdlib>

#include "draw/screen.h"

namespace kospel {

namespace {

// The quadrant x >= 0, y >= 0 of the ellipse with half-axes a and b, walked
// row by row upward from a given row. A pixel is inside when its centre lies
// within the ellipse of half-axes a + 1/2 and b + 1/2:
//   4 x^2 (2b+1)^2 <= room(y) = (2a+1)^2 (2b+1)^2 - 4 y^2 (2a+1)^2.
// The width of row y is the last x inside, from a in row 0 down to row b, the
// top; beyond it the width is -1. Every term stays below 2^64 for half-axes
// up to 32767, and the slack room(y) - 4 x^2 (2b+1)^2 of a row's last pixel
// below 2^51.
class QuadrantRows {
public:
    // The rows around `first`; the row below row 0 is its mirror, row 1.
    QuadrantRows(int64_t a, int64_t b, int64_t first)
        : b_(b), p2_(uint64_t((2 * a + 1) * (2 * a + 1))), q2_(uint64_t((2 * b + 1) * (2 * b + 1))) {
        below = search(first == 0 ? 1 : first - 1, a);
        width = search(first, a);
        row_ = first + 1;
        above = search(row_, width);
        if (above >= 0) slack_ = exact_slack(row_, above);
    }

    int64_t below, width, above;  // widths of the rows y - 1, y and y + 1

    void next() {
        below = width;
        width = above;
        ++row_;
        if (above < 0 || row_ > b_) {
            above = -1;
            return;
        }
        // Up one row the room shrinks by 4 (2a+1)^2 (2y-1); each step left
        // gains 4 (2b+1)^2 (2x+1). A flat stretch that takes more than a few
        // steps is searched for instead.
        slack_ -= int64_t(4 * p2_ * uint64_t(2 * row_ - 1));
        for (int steps = 0; slack_ < 0; ++steps) {
            if (steps == 4) {
                above = search(row_, above);
                slack_ = exact_slack(row_, above);
                return;
            }
            --above;
            slack_ += int64_t(4 * q2_ * uint64_t(2 * above + 1));
        }
    }

private:
    uint64_t room(int64_t y) const { return p2_ * q2_ - 4 * uint64_t(y * y) * p2_; }
    bool fits(int64_t x, uint64_t room) const { return 4 * uint64_t(x * x) * q2_ <= room; }
    int64_t exact_slack(int64_t y, int64_t x) const { return int64_t(room(y) - 4 * uint64_t(x * x) * q2_); }

    // The width of row y, at most `start`: gallop down to an x inside, then
    // halve the gap. x = 0 is inside in every row up to the top.
    int64_t search(int64_t y, int64_t start) const {
        if (y > b_ || start < 0) return -1;
        const uint64_t r = room(y);
        if (fits(start, r)) return start;
        int64_t outside = start, inside = start - 1, stride = 1;
        while (inside > 0 && !fits(inside, r)) {
            outside = inside;
            stride *= 2;
            inside = std::max<int64_t>(0, outside - stride);
        }
        while (outside - inside > 1) {
            const int64_t middle = inside + ((outside - inside) >> 1);
            if (fits(middle, r)) inside = middle;
            else outside = middle;
        }
        return inside;
    }

    int64_t b_;
    uint64_t p2_, q2_;   // (2a+1)^2 and (2b+1)^2
    int64_t row_ = 0;    // the row of `above`
    int64_t slack_ = 0;  // room(row_) - 4 above^2 (2b+1)^2, while above >= 0
};

// Whether the whole screen lies so far inside the ellipse with half-axes a
// and b around (cx, cy) that no pixel of its outline can fall on it. An
// outline pixel (x, y) has a neighbour (x + 1, y) or (x, y + 1), counted away
// from the centre, outside; the inside only shrinks as |x| and |y| grow, so
// when the point one beyond the screen's farthest corner is inside, no
// screen pixel is on the outline. A big circle round the screen is then
// dismissed at once instead of row by row. Wide arithmetic: the terms reach
// 2^66.
bool screen_inside_outline(int64_t a, int64_t b, int64_t cx, int64_t cy) {
    using Wide = unsigned __int128;
    const int64_t x = std::max(std::abs(cx), std::abs(ScreenWidth - 1 - cx)) + 1;
    const int64_t y = std::max(std::abs(cy), std::abs(ScreenHeight - 1 - cy)) + 1;
    const Wide p2 = Wide(uint64_t((2 * a + 1) * (2 * a + 1)));
    const Wide q2 = Wide(uint64_t((2 * b + 1) * (2 * b + 1)));
    return 4 * Wide(uint64_t(x * x)) * q2 + 4 * Wide(uint64_t(y * y)) * p2 <= p2 * q2;
}

}  // namespace

// The sweep of an arc, counter-clockwise as seen on the screen (where y grows
// downward) from the start vector to the end vector, both included.
struct Screen::Sector {
    int64_t sx, sy, ex, ey;
    bool reflex;  // more than half a turn: the start and end half-planes unite

    bool contains(int64_t px, int64_t py) const {
        const bool after_start = sy * px - sx * py >= 0;
        const bool before_end = py * ex - px * ey >= 0;
        return reflex ? after_start || before_end : after_start && before_end;
    }
};

void Screen::ellipse(int control, int x1, int y1, int x2, int y2) {
    ++generation_;
    if (control == 2) draw_figure(Figure::Outline, x1, y1, x2, y2, nullptr);
    else if (control == 3) draw_figure(Figure::Fill, x1, y1, x2, y2, nullptr);
}

void Screen::arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ++generation_;
    const int64_t cx = (int64_t{limit(x1)} + limit(x2)) / 2;
    const int64_t cy = (int64_t{limit(y1)} + limit(y2)) / 2;
    Sector sector{limit(x3) - cx, limit(y3) - cy, limit(x4) - cx, limit(y4) - cy, false};
    if (sector.sx == 0 && sector.sy == 0) sector.sx = 1;
    if (sector.ex == 0 && sector.ey == 0) sector.ex = 1;
    const int64_t turn = sector.sy * sector.ex - sector.sx * sector.ey;
    if (turn == 0 && sector.sx * sector.ex + sector.sy * sector.ey > 0) return;
    sector.reflex = turn < 0;
    draw_figure(Figure::Outline, x1, y1, x2, y2, &sector);
}

void Screen::draw_figure(Figure figure, int x1, int y1, int x2, int y2, const Sector* sector) {
    const int64_t left = limit(x1), top = limit(y1), right = limit(x2), bottom = limit(y2);
    if (left == right || top == bottom) return;
    const int cx = static_cast<int>((left + right) / 2);
    const int cy = static_cast<int>((top + bottom) / 2);
    const int64_t a = std::abs(right - left) / 2;
    const int64_t b = std::abs(bottom - top) / 2;
    if (cx + a < 0 || cx - a >= ScreenWidth || cy + b < 0 || cy - b >= ScreenHeight) return;
    if (figure == Figure::Outline && screen_inside_outline(a, b, cx, cy)) return;

    // Quadrant row y shows on screen rows cy - y and cy + y. With the centre's
    // row on the screen both ranges start at 0; otherwise one is empty.
    int64_t first, last;
    if (cy < 0) {
        first = -cy;
        last = ScreenHeight - 1 - cy;
    } else if (cy >= ScreenHeight) {
        first = cy - (ScreenHeight - 1);
        last = cy;
    } else {
        first = 0;
        last = std::max(cy, ScreenHeight - 1 - cy);
    }
    last = std::min(last, b);
    if (first > last) return;

    // The pixels cx + dx, dx from `from` to `to`, of screen row y, clipped,
    // and for an arc only those in its sector. Inlined at its three calls
    // whatever the build: a call a run costs a fifth of a figure's time.
    auto run = [&](int y, int64_t from, int64_t to) __attribute__((always_inline)) {
        const int first_x = static_cast<int>(std::max<int64_t>(cx + from, 0));
        const int last_x = static_cast<int>(std::min<int64_t>(cx + to, ScreenWidth - 1));
        if (sector == nullptr) {
            // Most runs of an outline are one pixel long; that one is not
            // worth a call to fill memory.
            if (first_x == last_x) plot(first_x, y);
            else
                for (int x = first_x; x <= last_x; ++x) plot(x, y);
        } else {
            for (int x = first_x; x <= last_x; ++x)
                if (sector->contains(x - cx, y - cy)) plot(x, y);
        }
    };

    QuadrantRows rows(a, b, first);
    for (int64_t y = first; y <= last; ++y, rows.next()) {
        int64_t from = 0, to = rows.width;
        if (figure == Figure::Outline) {
            // The edge of the inside in this row: from beyond the row above
            // to the end. Its outer pixel goes when the row below also ends
            // there, where it would make a corner of three pixels.
            from = std::min(rows.above + 1, to);
            if (to > from && rows.below == to) --to;
        }
        for (int64_t screen_y : {cy - y, cy + y}) {
            if (screen_y >= 0 && screen_y < ScreenHeight) {
                const int row = static_cast<int>(screen_y);
                if (from == 0) {
                    run(row, -to, to);
                } else {
                    run(row, -to, -from);
                    run(row, from, to);
                }
            }
            if (y == 0) break;
        }
    }
}

}  // namespace kospel
