// Cutting ellipses and arcs at the screen's edges into the SVG's arcs.
#include "draw/svg_curve.h"

#include <algorithm>
#include <cmath>

namespace kospel {

int64_t centre(double v) { return std::llround((v + 0.5) * 100); }

char* put_number(char* out, int64_t hundredths) {
    if (hundredths < 0) {
        *out++ = '-';
        hundredths = -hundredths;
    }
    char digits[24];
    int n = 0;
    int64_t whole = hundredths / 100;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (n > 0) *out++ = digits[--n];
    const int fraction = static_cast<int>(hundredths % 100);
    if (fraction != 0) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) *out++ = static_cast<char>('0' + fraction % 10);
    }
    return out;
}

char* put_text(char* out, const char* text) {
    while (*text != '\0') *out++ = *text++;
    return out;
}

namespace {

enum Edge { LeftEdge, RightSide, TopEdge, BottomSide, NoEdge };

// Where the curve crosses an edge: t, and which edge.
struct Cut {
    double t;
    Edge edge;
};

// A stretch of the curve on the screen, and the edges that end it (NoEdge
// where an arc ends of itself).
struct Piece {
    double from, to;
    Edge from_edge, to_edge;
};

// A stretch cut at an edge and shorter than this, in pixels, is a leftover
// of the cut: a dot for a plotter, which lies within half a pixel of the
// edge, where the screen's outline lies beyond it or beside it.
constexpr double Sliver = 0.5;

// The length of the stretch from t = from to to, near enough.
double stretch_length(const EllipseStretch& c, double from, double to) {
    const double a = static_cast<double>(c.a), b = static_cast<double>(c.b);
    double length = 0;
    for (int i = 0; i < 4; ++i) {
        const double t0 = from + (to - from) * i / 4, t1 = from + (to - from) * (i + 1) / 4;
        length += std::hypot(a * (std::cos(t1) - std::cos(t0)), b * (std::sin(t1) - std::sin(t0)));
    }
    return length;
}

char* put_point(char* out, double x, double y) {
    *out++ = ' ';
    out = put_number(out, centre(x));
    *out++ = ' ';
    return put_number(out, centre(y));
}

// One stretch from t = from to to, as a subpath of two arcs, neither more
// than half a turn, so that no arc has to choose between its two ways round
// and one that comes back to its start is drawn too.
char* put_stretch(char* out, const EllipseStretch& c, double from, double to) {
    const double cx = static_cast<double>(c.cx), cy = static_cast<double>(c.cy);
    const double a = static_cast<double>(c.a), b = static_cast<double>(c.b);
    *out++ = 'M';
    for (int i = 0; i <= 2; ++i) {
        const double t = from + (to - from) * i / 2;
        if (i > 0) {
            out = put_text(out, " A");
            out = put_number(out, c.a * 100);
            *out++ = ' ';
            out = put_number(out, c.b * 100);
            out = put_text(out, " 0 0 1");
        }
        out = put_point(out, cx + a * std::cos(t), cy + b * std::sin(t));
    }
    return out;
}

// An edge as the lines near it, written for a vertical edge; a horizontal
// one comes with x and y swapped.
struct EdgeLines {
    bool swapped;   // a horizontal edge: x and y trade places
    double edge;    // the edge, half a pixel beyond the centres of its pixels
    double row;     // the centres of the edge's pixels
    double beyond;  // the centres of the pixels beyond the edge
    double last;    // the last centre along the edge
};

EdgeLines lines_of(Edge edge) {
    switch (edge) {
    case LeftEdge: return EdgeLines{false, FirstEdge, 0, -1, BottomEdge - 0.5};
    case RightSide: return EdgeLines{false, RightEdge, RightEdge - 0.5, RightEdge + 0.5, BottomEdge - 0.5};
    case TopEdge: return EdgeLines{true, FirstEdge, 0, -1, RightEdge - 0.5};
    case BottomSide:
    case NoEdge: break;
    }
    return EdgeLines{true, BottomEdge, BottomEdge - 0.5, BottomEdge + 0.5, RightEdge - 0.5};
}

// The figure as seen with the edge vertical.
struct Seen {
    double cx, cy, a, b;
};

Seen seen_from(const EllipseStretch& c, const EdgeLines& lines) {
    const double cx = static_cast<double>(c.cx), cy = static_cast<double>(c.cy);
    const double a = static_cast<double>(c.a), b = static_cast<double>(c.b);
    return lines.swapped ? Seen{cy, cx, b, a} : Seen{cx, cy, a, b};
}

// The screen's outline near an edge is made of the pixels whose centres lie
// within the ellipse grown by half a pixel and have a neighbour outside it.
// Where the curve is cut at the edge, two things can part it from a stroke
// along the curve, and each is mended at the cut.
//
// With the centre on the screen's side of the edge, the outline may go on
// along the edge's pixels beyond the cut: their neighbours beyond the edge
// are outside, and the grown ellipse meets the line of those neighbours a
// pixel or two past where the curve crosses the edge. The picture goes on
// as far, along the centres of the edge's pixels.
char* put_tail(char* out, const EllipseStretch& c, double t, Edge edge) {
    const EdgeLines lines = lines_of(edge);
    const Seen f = seen_from(c, lines);
    const double cos_t = lines.swapped ? std::sin(t) : std::cos(t), sin_t = lines.swapped ? std::cos(t) : std::sin(t);
    if (std::abs(sin_t) < 1e-9 || std::abs(lines.beyond - f.cx) <= std::abs(lines.row - f.cx)) return out;
    const double k = (lines.beyond - f.cx) / (f.a + 0.5);
    if (k <= -1 || k >= 1) return out;
    const double side = sin_t > 0 ? 1 : -1;
    const double cut = f.cy + f.b * sin_t;
    const double reach = f.cy + side * (f.b + 0.5) * std::sqrt(1 - k * k);

    // Only over a part of the curve beyond the edge, the stretch's own
    // pixels being there already.
    const double middle = (cut + reach) / 2;
    const double u = (middle - f.cy) / f.b;
    if (u > -1 && u < 1) {
        const double x = f.cx + (cos_t >= 0 ? 1 : -1) * f.a * std::sqrt(1 - u * u);
        if (lines.edge < lines.row ? x >= lines.edge : x <= lines.edge) return out;
    }
    const double from = std::clamp(cut, 0.0, lines.last), to = std::clamp(reach, 0.0, lines.last);
    if (std::abs(to - from) < 0.25) return out;
    if (c.sweep != nullptr) {
        const int64_t px = std::llround(lines.row - f.cx), py = std::llround(to - f.cy);
        if (!(lines.swapped ? c.sweep->contains(py, px) : c.sweep->contains(px, py))) return out;
    }
    out = put_text(out, " M");
    if (lines.swapped) return put_point(put_point(out, from, lines.row), to, lines.row);
    return put_point(put_point(out, lines.row, from), lines.row, to);
}

// With the centre beyond the edge and the curve meeting the edge at a slant,
// the edge's pixels may end a pixel or two before the cut: the grown
// ellipse meets the line of their centres there. The stretch then ends
// where the curve is level with that point, or t itself where it does not
// come so far.
double trimmed(const EllipseStretch& c, double t, Edge edge, double toward) {
    const EdgeLines lines = lines_of(edge);
    const Seen f = seen_from(c, lines);
    const double cos_t = lines.swapped ? std::sin(t) : std::cos(t), sin_t = lines.swapped ? std::cos(t) : std::sin(t);
    if (std::abs(lines.beyond - f.cx) >= std::abs(lines.row - f.cx)) return t;
    const double k = (lines.row - f.cx) / (f.a + 0.5);
    if (k <= -1 || k >= 1) return t;
    const double level = (sin_t >= 0 ? 1 : -1) * (f.b + 0.5) * std::sqrt(1 - k * k) / f.b;
    if (level <= -1 || level >= 1) return t;
    // The point of the curve at that level on the cut's side, as t of the
    // figure (a swapped t is a quarter turn less its own).
    double seen = std::atan2(level, (cos_t >= 0 ? 1 : -1) * std::sqrt(1 - level * level));
    double found = lines.swapped ? Turn / 4 - seen : seen;
    found -= Turn * std::floor((found - std::min(t, toward)) / Turn);
    return found > std::min(t, toward) && found < std::max(t, toward) ? found : t;
}

}  // namespace

char* curve_text(char* out, const EllipseStretch& c, CurveForm* form) {
    const double cx = static_cast<double>(c.cx), cy = static_cast<double>(c.cy);
    const double a = static_cast<double>(c.a), b = static_cast<double>(c.b);
    const double low = c.low, high = c.high;
    *form = CurveForm::Nothing;

    // Where the curve crosses the screen's edges cuts it into stretches that
    // lie wholly on or off the screen; those on it are drawn.
    constexpr int MaxCuts = 16;  // two a crossing of each of the four edges, and room for rounding
    Cut cuts[MaxCuts + 1];
    int n = 0;
    auto cut = [&](double t, Edge edge) {
        t = std::fmod(t, Turn);
        while (t > low) t -= Turn;
        for (t += Turn; t < high; t += Turn)
            if (t > low && n < MaxCuts) cuts[n++] = Cut{t, edge};
    };
    for (const Edge edge : {LeftEdge, RightSide}) {
        const double k = ((edge == LeftEdge ? FirstEdge : RightEdge) - cx) / a;
        if (k > -1 && k < 1) {
            cut(std::acos(k) + Turn, edge);
            cut(Turn - std::acos(k), edge);
        }
    }
    for (const Edge edge : {TopEdge, BottomSide}) {
        const double k = ((edge == TopEdge ? FirstEdge : BottomEdge) - cy) / b;
        if (k > -1 && k < 1) {
            cut(std::asin(k) + Turn, edge);
            cut(Turn / 2 - std::asin(k), edge);
        }
    }
    auto on_screen = [&](double t) {
        const double x = cx + a * std::cos(t), y = cy + b * std::sin(t);
        return x >= FirstEdge && x <= RightEdge && y >= FirstEdge && y <= BottomEdge;
    };
    if (n == 0 && c.whole) {
        if (!on_screen(0)) return out;
        *form = CurveForm::Ellipse;
        out = put_text(out, " cx=\"");
        out = put_number(out, centre(cx));
        out = put_text(out, "\" cy=\"");
        out = put_number(out, centre(cy));
        out = put_text(out, "\" rx=\"");
        out = put_number(out, c.a * 100);
        out = put_text(out, "\" ry=\"");
        out = put_number(out, c.b * 100);
        return put_text(out, "\"");
    }
    std::sort(cuts, cuts + n, [](const Cut& x, const Cut& y) { return x.t < y.t; });
    cuts[n++] = Cut{high, NoEdge};

    Piece pieces[MaxCuts + 1];
    int count = 0;
    double from = low;
    Edge from_edge = NoEdge;
    for (int i = 0; i < n; ++i) {
        if (on_screen((from + cuts[i].t) / 2)) pieces[count++] = Piece{from, cuts[i].t, from_edge, cuts[i].edge};
        from = cuts[i].t;
        from_edge = cuts[i].edge;
    }
    // A whole figure has no start of its own: a stretch through t = 0 is
    // one stretch, not the end of the last and the start of the first.
    if (c.whole && count >= 2 && pieces[0].from == low && pieces[count - 1].to == high) {
        pieces[count - 1].to = pieces[0].to + Turn;
        pieces[count - 1].to_edge = pieces[0].to_edge;
        std::copy(pieces + 1, pieces + count, pieces);
        --count;
    }

    char* const begin = out;
    for (int i = 0; i < count; ++i) {
        Piece piece = pieces[i];
        const double start = piece.from_edge != NoEdge ? trimmed(c, piece.from, piece.from_edge, piece.to) : piece.from;
        piece.to = piece.to_edge != NoEdge ? trimmed(c, piece.to, piece.to_edge, piece.from) : piece.to;
        piece.from = start;
        const bool at_edge = piece.from_edge != NoEdge || piece.to_edge != NoEdge;
        if (at_edge && stretch_length(c, piece.from, piece.to) < Sliver) continue;
        if (out != begin) *out++ = ' ';
        out = put_stretch(out, c, piece.from, piece.to);
        out = put_tail(out, c, piece.from, piece.from_edge);
        out = put_tail(out, c, piece.to, piece.to_edge);
    }
    if (out != begin) *form = CurveForm::Path;
    return out;
}

}  // namespace kospel
