// The drawing events and what each does to a picture, in one place for every
// output that draws: the screen (and through it the window, the PNG, the GIF
// and the page) and the SVG picture. A canvas is anything with the seven
// operations below; the events' numbers are the commands' 16-bit results.
#pragma once

#include <cstdint>

#include "core/events.h"

namespace kospel {

// The kinds that change a picture are DrawingKinds (core/events.h), read
// from the rows' Draws column; most of a run's events (arithmetic, loops,
// calls) do not.

// The case labels of the kinds that never draw, from their rows. paint()'s
// switch has no default, so a row that draws and has no case below is a
// warning of the switch, and an error of the build.
#define KOSPEL_PAINTS_NOTHING_Never(kind) case EventKind::kind:
#define KOSPEL_PAINTS_NOTHING_Setting(kind)
#define KOSPEL_PAINTS_NOTHING_WithPen(kind)
#define KOSPEL_PAINTS_NOTHING_Always(kind)
#define KOSPEL_PAINTS_NOTHING(kind, member, draws, ink, format, fields) KOSPEL_PAINTS_NOTHING_##draws(kind)

// Canvas operations:
//   clear()                       every pixel the background
//   colour(remainder)             FG's remainder by 16 (a negative one selects 15)
//   background(remainder)         BG's remainder by 16
//   line(x0, y0, x1, y1)          a one-pixel line, both ends included; the current point ends at (x1, y1)
//   move(x, y)                    the current point, nothing drawn
//   ellipse(x1, y1, x2, y2)       the outline of the ellipse inscribed in the box
//   arc(x1, y1, x2, y2, x3, y3, x4, y4)
//                                 the part of that outline counter-clockwise on the screen from the
//                                 direction of (x3, y3) to that of (x4, y4), seen from the box's centre
template <class Canvas>
void paint(Canvas& canvas, const Event& event) {
    switch (event.kind) {
    case EventKind::Cls: canvas.clear(); break;
    case EventKind::Forward: {
        // With the pen up the current point stays where it was.
        const ForwardEvent& e = event.forward;
        if (e.pen_down != 0) canvas.line(e.from_x, e.from_y, e.to_x, e.to_y);
        break;
    }
    case EventKind::GoTo: {
        const GoToEvent& e = event.go_to;
        if (e.pen_down != 0) canvas.line(e.from_x, e.from_y, e.to_x, e.to_y);
        else canvas.move(e.to_x, e.to_y);
        break;
    }
    case EventKind::Fg: canvas.colour(event.fg.colour); break;
    case EventKind::Bg: canvas.background(event.bg.colour); break;
    case EventKind::Circle: {
        const CircleEvent& e = event.circle;
        canvas.ellipse(e.left, e.top, e.right, e.bottom);
        canvas.move(e.x, e.y);
        break;
    }
    case EventKind::Ellipse: {
        const EllipseEvent& e = event.ellipse;
        canvas.ellipse(e.left, e.top, e.right, e.bottom);
        canvas.move(e.x, e.y);
        break;
    }
    case EventKind::Arc: {
        const ArcEvent& e = event.arc;
        canvas.arc(e.left, e.top, e.right, e.bottom, e.start_x, e.start_y, e.end_x, e.end_y);
        canvas.move(e.x, e.y);
        break;
    }
        KOSPEL_EVENTS(KOSPEL_PAINTS_NOTHING, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE) break;
    }
}

#undef KOSPEL_PAINTS_NOTHING
#undef KOSPEL_PAINTS_NOTHING_Never
#undef KOSPEL_PAINTS_NOTHING_Setting
#undef KOSPEL_PAINTS_NOTHING_WithPen
#undef KOSPEL_PAINTS_NOTHING_Always

}  // namespace kospel
