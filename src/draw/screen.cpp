// The screen's state, its colours and its lines. A line is walked along its
// major axis by integer Bresenham steps from the first of its pixels that is
// on the screen, found by computation, to the last one.
#include "draw/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "draw/palette.h"

namespace kospel {

static_assert(PaletteSize == ScreenColours);

namespace {

// Quotients rounded toward minus and plus infinity; d is positive.
int64_t floor_div(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
int64_t ceil_div(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -(-n / d); }

}  // namespace

Screen::Screen() : generation_(0) { reset(); }

void Screen::reset() {
    std::memset(pixels_, 0, sizeof pixels_);
    std::copy(PaletteTable, PaletteTable + PaletteSize, palette_);
    colour_ = ScreenColours - 1;
    current_x_ = StartTurtle.x;
    current_y_ = StartTurtle.y;
    plotted_ = 0;
    ++generation_;
}

void Screen::set_colour(int index) {
    colour_ = index >= 0 && index < ScreenColours ? index : ScreenColours - 1;
    ++generation_;
}

void Screen::set_background(uint32_t colour_value) {
    palette_[0] = colour_value & 0x003F3F3Fu;
    ++generation_;
}

void Screen::clear() {
    std::memset(pixels_, 0, sizeof pixels_);
    ++generation_;
}

void Screen::move_to(int x, int y) {
    current_x_ = limit(x);
    current_y_ = limit(y);
}

void Screen::line_to(int x, int y) {
    x = limit(x);
    y = limit(y);
    const int x0 = current_x_;
    const int y0 = current_y_;
    current_x_ = x;
    current_y_ = y;
    ++generation_;

    if (std::max(x0, x) < 0 || std::min(x0, x) >= ScreenWidth || std::max(y0, y) < 0 || std::min(y0, y) >= ScreenHeight)
        return;
    if (y0 == y) {
        draw_row(y, x0, x);
    } else if (x0 == x) {
        draw_column(x, y0, y);
    } else if (std::abs(x - x0) >= std::abs(y - y0)) {
        // Always walked from the left end (the top one when steep), so that
        // the line from a to b is the line from b to a.
        if (x0 < x) draw_sloped<false>(x0, y0, x, y);
        else draw_sloped<false>(x, y, x0, y0);
    } else {
        if (y0 < y) draw_sloped<true>(y0, x0, y, x);
        else draw_sloped<true>(y, x, y0, x0);
    }
}

void Screen::draw_row(int y, int x_from, int x_to) {
    if (y < 0 || y >= ScreenHeight) return;
    const int first = std::max(std::min(x_from, x_to), 0);
    const int last = std::min(std::max(x_from, x_to), ScreenWidth - 1);
    for (int x = first; x <= last; ++x) plot(x, y);
}

void Screen::draw_column(int x, int y_from, int y_to) {
    if (x < 0 || x >= ScreenWidth) return;
    const int first = std::max(std::min(y_from, y_to), 0);
    const int last = std::min(std::max(y_from, y_to), ScreenHeight - 1);
    for (int y = first; y <= last; ++y) plot(x, y);
}

// The line from (u0, v0) to (u1, v1) in major and minor coordinates, u0 < u1
// and 0 < |v1 - v0| <= u1 - u0. Pixel i, for i from 0 to du, lies at
// (u0 + i, v0 + step * k(i)) with k(i) = floor((2 i dv + du) / (2 du)): the
// minor coordinate rounded to the nearest, halves away from the start.
template <bool Steep>
void Screen::draw_sloped(int u0, int v0, int u1, int v1) {
    constexpr int64_t MajorLast = (Steep ? ScreenHeight : ScreenWidth) - 1;
    constexpr int64_t MinorLast = (Steep ? ScreenWidth : ScreenHeight) - 1;
    const int64_t du = int64_t{u1} - u0;
    const int step = v1 > v0 ? 1 : -1;
    const int64_t dv = step > 0 ? int64_t{v1} - v0 : int64_t{v0} - v1;

    // The first and last pixel on the screen, and the first one's step k
    // with the remainder of its division. A line with both ends on the
    // screen is whole; otherwise the steps k that keep the minor coordinate
    // on the screen bound i, and so does the major axis.
    int64_t first = 0, last = du, k = 0, numerator = du;
    if (u0 < 0 || u1 > MajorLast || std::min(v0, v1) < 0 || std::max(v0, v1) > MinorLast) {
        const int64_t k_min = step > 0 ? -int64_t{v0} : v0 - MinorLast;
        const int64_t k_max = step > 0 ? MinorLast - v0 : int64_t{v0};
        first = std::max({int64_t{0}, -int64_t{u0}, ceil_div((2 * k_min - 1) * du, 2 * dv)});
        last = std::min({du, MajorLast - u0, floor_div((2 * k_max + 1) * du - 1, 2 * dv)});
        if (first > last) return;
        numerator = 2 * first * dv + du;
        k = numerator / (2 * du);
    }

    const int run = static_cast<int>(2 * du);
    const int rise = static_cast<int>(2 * dv);
    int remainder = static_cast<int>(numerator - k * run);
    int u = static_cast<int>(u0 + first);
    int v = static_cast<int>(v0 + step * k);
    for (int n = static_cast<int>(last - first); n >= 0; --n) {
        if (Steep) plot(v, u);
        else plot(u, v);
        ++u;
        remainder += rise;
        if (remainder >= run) {
            remainder -= run;
            v += step;
        }
    }
}

}  // namespace kospel
