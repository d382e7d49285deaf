// Ellipses and arcs. One generator yields the rows of a quadrant: the pixels
// whose centres lie inside the ellipse grown by half a pixel, and of those the
// ones on its edge. Outline, fill and arc mirror it into the four quadrants,
// visiting only the rows that reach the screen and clipping each run.
#include <algorithm>

#include "platform/screen.h"

namespace {

constexpr int CoordinateMin = -32768;
constexpr int CoordinateMax = 32767;

int64_t limit(int v) { return std::clamp(v, CoordinateMin, CoordinateMax); }

// The quadrant x >= 0, y >= 0 of the ellipse with half-axes a and b: a pixel
// belongs to the inside when its centre lies within the ellipse of half-axes
// a + 1/2 and b + 1/2, 4 x^2 (2b+1)^2 + 4 y^2 (2a+1)^2 <= (2a+1)^2 (2b+1)^2.
// Every term stays below 2^64 for half-axes up to 32767.
class Quadrant {
public:
    Quadrant(int64_t a, int64_t b)
        : a_(a), b_(b), p2_((2 * a + 1) * (2 * a + 1)), q2_((2 * b + 1) * (2 * b + 1)), whole_(p2_ * q2_) {}

    // The last x inside in row y: from 0 (row b is the top) up to a (row 0);
    // -1 beyond the top. Rows are visited upward and the width only shrinks,
    // so each is searched for from the one below, at most `start`.
    int64_t width(int64_t y, int64_t start) const {
        if (y > b_) return -1;
        const uint64_t room = whole_ - 4 * uint64_t(y * y) * p2_;
        auto fits = [&](int64_t x) { return 4 * uint64_t(x * x) * q2_ <= room; };
        if (fits(start)) return start;
        // Gallop down to an x inside, then halve the gap; x = 0 always fits.
        int64_t outside = start;
        int64_t inside = start - 1;
        int64_t stride = 1;
        while (inside > 0 && !fits(inside)) {
            outside = inside;
            stride *= 2;
            inside = std::max<int64_t>(0, outside - stride);
        }
        while (outside - inside > 1) {
            const int64_t middle = inside + ((outside - inside) >> 1);
            if (fits(middle))
                inside = middle;
            else
                outside = middle;
        }
        return inside;
    }

    int64_t width(int64_t y) const { return width(y, a_); }

private:
    int64_t a_, b_;
    uint64_t p2_, q2_, whole_;
};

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
    if (control == 2)
        draw_figure(Figure::Outline, x1, y1, x2, y2, nullptr);
    else if (control == 3)
        draw_figure(Figure::Fill, x1, y1, x2, y2, nullptr);
}

void Screen::arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ++generation_;
    const int64_t cx = (limit(x1) + limit(x2)) / 2;
    const int64_t cy = (limit(y1) + limit(y2)) / 2;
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
    const int64_t cx = (left + right) / 2;
    const int64_t cy = (top + bottom) / 2;
    const int64_t a = std::abs(right - left) / 2;
    const int64_t b = std::abs(bottom - top) / 2;
    if (cx + a < 0 || cx - a >= ScreenWidth || cy + b < 0 || cy - b >= ScreenHeight) return;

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

    // The widths of the row below (nearer the axis), this row and the row
    // above; the row below row 0 is its mirror, row 1.
    const Quadrant quadrant(a, b);
    int64_t below = quadrant.width(first == 0 ? 1 : first - 1);
    int64_t width = quadrant.width(first);
    int64_t above = quadrant.width(first + 1, width);
    const int cxi = static_cast<int>(cx), cyi = static_cast<int>(cy);
    for (int64_t y = first; y <= last; ++y) {
        int64_t from = 0, to = width;
        if (figure == Figure::Outline) {
            // The edge of the inside in this row: from beyond the row above
            // to the end. Its outer pixel goes when the row below also ends
            // there, where it would make a corner of three pixels.
            from = std::min(above + 1, width);
            if (to > from && below == to) --to;
        }
        const int row_from = static_cast<int>(from), row_to = static_cast<int>(to);
        const int rows[2] = {static_cast<int>(cy - y), static_cast<int>(cy + y)};
        for (int r = 0; r < (y == 0 ? 1 : 2); ++r) {
            if (from == 0) {
                draw_run(rows[r], -row_to, row_to, cxi, cyi, sector);
            } else {
                draw_run(rows[r], -row_to, -row_from, cxi, cyi, sector);
                draw_run(rows[r], row_from, row_to, cxi, cyi, sector);
            }
        }
        below = width;
        width = above;
        above = quadrant.width(y + 2, std::max<int64_t>(above, 0));
    }
}

// The pixels cx + dx, dx from dx_from to dx_to, of screen row y, clipped, and
// for an arc only those in its sector.
void Screen::draw_run(int y, int dx_from, int dx_to, int cx, int cy, const Sector* sector) {
    if (y < 0 || y >= ScreenHeight) return;
    const int first = std::max(cx + dx_from, 0);
    const int last = std::min(cx + dx_to, ScreenWidth - 1);
    if (sector == nullptr) {
        for (int x = first; x <= last; ++x) plot(x, y);
        return;
    }
    for (int x = first; x <= last; ++x)
        if (sector->contains(x - cx, y - cy)) plot(x, y);
}
