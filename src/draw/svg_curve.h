// The SVG picture's numbers and its figures cut at the screen's edges. A
// pixel (x, y) of the screen is the unit square from (x, y) to (x + 1, y + 1)
// of the picture, so a point of the screen is written half a pixel on, at
// its pixel's centre.
#pragma once

#include <cstdint>

namespace kospel {

// The screen's edges, measured from the centre of its first pixel: a line
// is cut there, where the screen's last pixels on it end.
inline constexpr double FirstEdge = -0.5;
inline constexpr double RightEdge = 640 - 0.5;
inline constexpr double BottomEdge = 480 - 0.5;

inline constexpr double Turn = 6.283185307179586;

// A screen coordinate in hundredths of a pixel of the picture.
inline int64_t centre(int v) { return int64_t{v} * 100 + 50; }
int64_t centre(double v);

// Appends a number given in hundredths, with no more digits than it needs;
// returns the end.
char* put_number(char* out, int64_t hundredths);

// Appends a text without its terminating zero; returns the end.
char* put_text(char* out, const char* text);

// The sweep of an arc as the screen decides it: counter-clockwise on the
// screen from the start vector to the end vector, both included.
struct Sweep {
    int64_t sx, sy, ex, ey;
    bool reflex;

    bool contains(int64_t px, int64_t py) const {
        const bool after_start = sy * px - sx * py >= 0;
        const bool before_end = py * ex - px * ey >= 0;
        return reflex ? after_start || before_end : after_start && before_end;
    }
};

// The ellipse x = cx + a cos t, y = cy + b sin t from t = low to high, in
// screen coordinates around an integer centre; whole for a full figure,
// sweep for an arc (nullptr for a whole one).
struct EllipseStretch {
    int64_t cx, cy, a, b;
    double low, high;
    bool whole;
    const Sweep* sweep;
};

// What curve_text wrote: nothing (the figure lies off the screen), the
// attributes of an <ellipse> (cx, cy, rx, ry), or the data of a <path> (d).
enum class CurveForm { Nothing, Ellipse, Path };

// Room curve_text may need.
inline constexpr int CurveRoom = 2048;

// Writes the part of the figure on the screen; returns the end of the text.
// It holds nothing beyond the screen's edges, even for a plotter or a cutter
// that ignores clips, and every stretch is drawn whole: one that passes the
// point where t starts again is not split there, and a sliver that only
// touches an edge is left out.
char* curve_text(char* out, const EllipseStretch& curve, CurveForm* form);

}  // namespace kospel
