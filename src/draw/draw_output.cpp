// Drawing the events of a run on the screen.
#include "draw/draw_output.h"

#include <cstdio>

#include "core/fatal_error.h"
#include "draw/display.h"
#include "draw/palette.h"
#include "draw/screen.h"

namespace kospel {

bool DrawOutput::set_up_display() {
    if (!display_.open()) return false;
    screen_.reset();
    screen_.set_background(StartBackground);
    screen_.set_colour(StartDrawingColour);
    return true;
}

void DrawOutput::restore_display() { display_.close(); }

namespace {

// The events that change the screen; most of a run's events (arithmetic,
// loops, calls) do not, and pass straight on to the display's turn.
constexpr bool changes_screen(EventKind kind) {
    switch (kind) {
    case EventKind::Cls:
    case EventKind::Forward:
    case EventKind::GoTo:
    case EventKind::Fg:
    case EventKind::Bg:
    case EventKind::Circle:
    case EventKind::Ellipse:
    case EventKind::Arc: return true;
    default: return false;
    }
}

}  // namespace

DrawOutput::DrawOutput(Screen& screen, Display& display) : screen_(screen), display_(display) {
    if (display.needs_every_update()) return;
    uint64_t kinds = 0;
    for (int k = 0; k < EventKindCount; ++k)
        if (changes_screen(static_cast<EventKind>(k))) kinds |= kind_bit(static_cast<EventKind>(k));
    hear_only(kinds);
}

void DrawOutput::report(const Event& event) {
    if (changes_screen(event.kind)) draw(screen_, event);
    if (!display_.update(screen_)) close_run();
}

void DrawOutput::report_maths(MathsReport report) { std::fputs(maths_report_text(report), stderr); }

// Out of line, so that an event that draws nothing costs no more than its
// test.
[[gnu::noinline]] void DrawOutput::draw(Screen& screen, const Event& event) {
    switch (event.kind) {
    case EventKind::Cls: screen.clear(); break;
    case EventKind::Forward: {
        // With the pen up the current point stays where it was.
        const ForwardEvent& e = event.forward;
        if (e.pen_down != 0) {
            screen.move_to(e.from_x, e.from_y);
            screen.line_to(e.to_x, e.to_y);
        }
        break;
    }
    case EventKind::GoTo: {
        const GoToEvent& e = event.go_to;
        if (e.pen_down != 0) {
            screen.move_to(e.from_x, e.from_y);
            screen.line_to(e.to_x, e.to_y);
        } else {
            screen.move_to(e.to_x, e.to_y);
        }
        break;
    }
    case EventKind::Fg:
        // The remainder by 16; a negative one is out of range and selects 15.
        screen.set_colour(event.fg.colour);
        break;
    case EventKind::Bg: screen.set_background(background_for(event.bg.colour)); break;
    case EventKind::Circle: {
        const CircleEvent& e = event.circle;
        screen.ellipse(2, e.left, e.top, e.right, e.bottom);
        screen.move_to(e.x, e.y);
        break;
    }
    case EventKind::Ellipse: {
        const EllipseEvent& e = event.ellipse;
        screen.ellipse(2, e.left, e.top, e.right, e.bottom);
        screen.move_to(e.x, e.y);
        break;
    }
    case EventKind::Arc: {
        const ArcEvent& e = event.arc;
        screen.arc(e.left, e.top, e.right, e.bottom, e.start_x, e.start_y, e.end_x, e.end_y);
        screen.move_to(e.x, e.y);
        break;
    }
    default: break;
    }
}

void DrawOutput::wait_for_key() {
    if (!display_.wait_for_key(screen_)) close_run();
}

void DrawOutput::finish_run() {
    if (!display_.finish(screen_)) close_run();
}

}  // namespace kospel
