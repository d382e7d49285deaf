// Writing the events as SVG. A pixel (x, y) of the screen is the unit square
// from (x, y) to (x + 1, y + 1), so every point is placed at a pixel's centre;
// round ends and joins one pixel wide then cover the pixels the screen's
// lines and outlines cover. Colour 0 is one style, given its colour when the
// run ends, because BG recolours every pixel of that colour at once, those
// drawn before it included.
#include "draw/svg_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "draw/paint.h"
#include "draw/palette.h"
#include "draw/screen.h"
#include "draw/svg_curve.h"

namespace kospel {

namespace {

constexpr const char* Header =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"640\" height=\"480\" "
    "viewBox=\"0 0 640 480\">\n";

// Lines a path takes before another begins. Browsers draw a path of crisp
// edges in time that grows faster than its length: Chromium took 18 s over
// one path of 100,000 lines, and under a second over paths of 1,000.
constexpr int MaxPathLines = 1000;

// Writes a name as the text of an element: the characters XML gives a
// meaning escaped, and what XML may not hold (control characters, bytes that
// are no UTF-8, U+FFFE and U+FFFF) as U+FFFD, the replacement character, so
// that the picture stays well formed whatever its program is called.
void write_xml_text(AtomicFile& file, const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; bytes[i] != 0;) {
        const unsigned char c = bytes[i];
        if (c == '&' || c == '<' || c == '>') {
            file.write_text(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
            ++i;
            continue;
        }
        if (c >= 0x20 && c < 0x80) {
            file.write(bytes + i++, 1);
            continue;
        }
        // The length of a valid sequence starting here, or 0; the range of
        // its second byte leaves out overlong forms, surrogates and what
        // lies beyond U+10FFFF.
        std::size_t length = 0;
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        if (c >= 0xE0 && c <= 0xEF) length = 3;
        if (c >= 0xF0 && c <= 0xF4) length = 4;
        const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = bytes[i + k];
            if (k == 1 ? next < low || next > high : (next & 0xC0) != 0x80) length = 0;
            if (length == 0) break;
        }
        const bool not_a_character = length == 3 && c == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE;
        if (length == 0 || not_a_character) {
            file.write_text("\xEF\xBF\xBD");
            i += not_a_character ? 3 : 1;
        } else {
            file.write(bytes + i, length);
            i += length;
        }
    }
}

void put_hex(char out[6], uint32_t colour_value) {
    const Rgb rgb = colour_rgb(colour_value);
    std::snprintf(out, 7, "%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
}

// The drawing colour as FG leaves it: 0 to 15, anything else 15.
int drawing_colour(int index) { return index >= 0 && index < ScreenColours ? index : ScreenColours - 1; }

}  // namespace

bool SvgOutput::open_display() {
    background_ = StartBackground;
    colour_ = drawing_colour(StartDrawingColour);
    path_open_ = false;
    erase_open_ = false;
    open_failure_ = nullptr;
    if (!file_.open(path_, &open_failure_, source_)) return true;  // reported when the run ends, as kospelpng does

    // The styles, one class a colour; the two places of colour 0 are
    // written again at the end.
    file_.write_text(Header);
    if (title_ != nullptr) {
        file_.write_text("<title>");
        write_xml_text(file_, title_);
        file_.write_text("</title>\n");
    }
    file_.write_text("<style type=\"text/css\">");
    char hex[7];
    for (int i = 0; i < ScreenColours; ++i) {
        char rule[40];
        std::snprintf(rule, sizeof rule, ".c%d{stroke:#", i);
        file_.write_text(rule);
        if (i == 0) colour_places_[0] = file_.position();
        put_hex(hex, i == 0 ? background_ : PaletteTable[i]);
        file_.write(hex, 6);
        file_.write_text("}");
    }
    file_.write_text(".bg{fill:#");
    colour_places_[1] = file_.position();
    put_hex(hex, background_);
    file_.write(hex, 6);
    file_.write_text("}</style>\n");
    file_.write_text("<clipPath id=\"screen\"><rect width=\"640\" height=\"480\"/></clipPath>\n");
    file_.write_text("<rect class=\"bg\" width=\"640\" height=\"480\"/>\n");
    file_.write_text(
        "<g clip-path=\"url(#screen)\" fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\" shape-rendering=\"crispEdges\">\n");
    drawing_start_ = file_.position();
    return true;
}

void SvgOutput::close_display() { file_.discard(); }

// The picture as a canvas for the drawing events: lines and figures become
// its elements, and the current point means nothing in a file.
struct SvgOutput::Canvas {
    SvgOutput& svg;
    void clear() {
        // What was drawn before is gone from the screen, so from the file.
        svg.path_open_ = false;
        svg.erase_open_ = false;
        svg.file_.seek(svg.drawing_start_);
        svg.file_.cut();
    }
    void colour(int remainder) {
        const int colour = drawing_colour(remainder);
        if (colour != svg.colour_) svg.end_path();
        svg.colour_ = colour;
    }
    void background(int remainder) { svg.background_ = background_for(remainder) & 0x003F3F3Fu; }
    void line(int x0, int y0, int x1, int y1) { svg.line(x0, y0, x1, y1); }
    void move(int, int) {}
    void ellipse(int x1, int y1, int x2, int y2) { svg.figure(x1, y1, x2, y2, nullptr); }
    void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        const ArcVectors vectors{x3, y3, x4, y4};
        svg.figure(x1, y1, x2, y2, &vectors);
    }
};

void SvgOutput::take(const Event& event) {
    Canvas canvas{*this};
    paint(canvas, event);
}

void SvgOutput::end_path() {
    if (!path_open_) return;
    file_.write_text("\"/>\n");
    path_open_ = false;
}

void SvgOutput::start_element(const char* element) {
    end_path();
    if ((colour_ == 0) != erase_open_) {
        file_.write_text(erase_open_ ? "</g>\n" : "<g class=\"erase\">\n");
        erase_open_ = !erase_open_;
    }
    char text[48];
    std::snprintf(text, sizeof text, "<%s class=\"c%d\"", element, colour_);
    file_.write_text(text);
}

void SvgOutput::line(int x0, int y0, int x1, int y1) {
    int64_t from_x, from_y, to_x, to_y;
    if (x0 >= 0 && x0 < ScreenWidth && x1 >= 0 && x1 < ScreenWidth && y0 >= 0 && y0 < ScreenHeight && y1 >= 0 &&
        y1 < ScreenHeight) {
        from_x = centre(x0);
        from_y = centre(y0);
        to_x = centre(x1);
        to_y = centre(y1);
    } else {
        // Cut to the part on the screen: the parameters t of the line where
        // it enters and leaves each slab between two edges.
        const double dx = x1 - x0, dy = y1 - y0;
        double enter = 0, leave = 1;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {x0 - FirstEdge, RightEdge - x0, y0 - FirstEdge, BottomEdge - y0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0) enter = std::max(enter, t);
            else leave = std::min(leave, t);
        }
        if (enter > leave) return;
        from_x = centre(x0 + enter * dx);
        from_y = centre(y0 + enter * dy);
        to_x = centre(x0 + leave * dx);
        to_y = centre(y0 + leave * dy);
    }

    char text[96];
    char* out = text;
    if (path_open_ && path_lines_ == MaxPathLines) end_path();
    if (!path_open_) {
        start_element("path");
        out = put_text(out, " d=\"M");
        path_open_ = true;
        path_lines_ = 0;
    } else if (from_x != path_end_x_ || from_y != path_end_y_) {
        out = put_text(out, " M");
    } else {
        from_x = -1;  // the path is there already
    }
    if (from_x >= 0) {
        out = put_number(out, from_x);
        *out++ = ' ';
        out = put_number(out, from_y);
    }
    *out++ = ' ';
    out = put_number(out, to_x);
    *out++ = ' ';
    out = put_number(out, to_y);
    put(text, static_cast<std::size_t>(out - text));
    ++path_lines_;
    path_end_x_ = to_x;
    path_end_y_ = to_y;
}

void SvgOutput::figure(int left, int top, int right, int bottom, const ArcVectors* arc) {
    if (left == right || top == bottom) return;
    const int64_t cx = (int64_t{left} + right) / 2;
    const int64_t cy = (int64_t{top} + bottom) / 2;
    const int64_t a = std::abs(int64_t{right} - left) / 2;
    const int64_t b = std::abs(int64_t{bottom} - top) / 2;
    if (cx + a < 0 || cx - a >= ScreenWidth || cy + b < 0 || cy - b >= ScreenHeight) return;

    Sweep sweep{};
    if (arc != nullptr) {
        sweep = Sweep{arc->start_x - cx, arc->start_y - cy, arc->end_x - cx, arc->end_y - cy, false};
        if (sweep.sx == 0 && sweep.sy == 0) sweep.sx = 1;
        if (sweep.ex == 0 && sweep.ey == 0) sweep.ex = 1;
        const int64_t turn = sweep.sy * sweep.ex - sweep.sx * sweep.ey;
        if (turn == 0 && sweep.sx * sweep.ex + sweep.sy * sweep.ey > 0) return;
        sweep.reflex = turn < 0;
    }

    if (a == 0 || b == 0) {
        // A figure one pixel thin is a line through its centre, or a dot;
        // an arc keeps the halves its sweep holds.
        const int64_t ux = a == 0 ? 0 : 1, uy = a == 0 ? 1 : 0, reach = a == 0 ? b : a;
        const bool forward = arc == nullptr || sweep.contains(ux, uy);
        const bool backward = arc == nullptr || sweep.contains(-ux, -uy);
        const int64_t from = backward ? -reach : 0, to = forward ? reach : 0;
        end_path();
        line(static_cast<int>(cx + ux * from), static_cast<int>(cy + uy * from), static_cast<int>(cx + ux * to),
             static_cast<int>(cy + uy * to));
        end_path();
        return;
    }

    // The ellipse x = cx + a cos t, y = cy + b sin t. Counter-clockwise on
    // the screen, where y grows downward, is toward smaller t, so an arc
    // is the stretch of t from its end vector's up to its start vector's.
    const double da = static_cast<double>(a), db = static_cast<double>(b);
    double low = 0, high = Turn;
    if (arc != nullptr) {
        high = std::atan2(static_cast<double>(sweep.sy) * da, static_cast<double>(sweep.sx) * db);
        const double end = std::atan2(static_cast<double>(sweep.ey) * da, static_cast<double>(sweep.ex) * db);
        double span = std::fmod(high - end, Turn);
        if (span <= 0) span += Turn;
        low = high - span;
    }
    const EllipseStretch curve{cx, cy, a, b, low, high, arc == nullptr, arc != nullptr ? &sweep : nullptr};
    char text[CurveRoom];
    CurveForm form = CurveForm::Nothing;
    const char* const end = curve_text(text, curve, &form);
    if (form == CurveForm::Nothing) return;
    start_element(form == CurveForm::Ellipse ? "ellipse" : "path");
    if (form == CurveForm::Path) file_.write_text(" d=\"");
    put(text, static_cast<std::size_t>(end - text));
    file_.write_text(form == CurveForm::Path ? "\"/>\n" : "/>\n");
}

void SvgOutput::put(const char* text, std::size_t length) {
    file_.write(text, length);
    if (file_.position() > MaxSvgBytes) fatal_error_in_output(Messages::SvgTooLarge);
}

void SvgOutput::finish() {
    end_path();
    if (erase_open_) file_.write_text("</g>\n");
    erase_open_ = false;
    if (open_failure_ != nullptr) file_.stop_run(path_, open_failure_);
    file_.write_text("</g>\n</svg>\n");
    const long end = file_.position();
    char hex[7];
    put_hex(hex, background_);
    for (const long place : colour_places_) {
        file_.seek(place);
        file_.write(hex, 6);
    }
    file_.seek(end);
    const char* reason = nullptr;
    if (!file_.commit(&reason)) file_.stop_run(path_, reason);
}

}  // namespace kospel
