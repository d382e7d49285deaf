// Shapes, colours and waiting: FG, BG, CLS, CIRCLE, ARC, WAIT and ELLIPSE.
// The handlers compute the figure's box and vectors in 16-bit arithmetic and
// hand them on; how they are drawn, or traced, is the output's business.
#include "commands/handlers.h"
#include "commands/turtle.h"
#include "core/events.h"
#include "core/operands.h"
#include "core/output.h"
#include "core/run_state.h"

namespace kospel {

void command_fg() {
    const Value colour = read_operand();
    State.drawing_colour = rem16(colour, 16);
    Event event = make_event(EventKind::Fg);
    event.fg.colour = State.drawing_colour;
    report(event);
}

void command_bg() {
    const Value colour = read_operand();
    Event event = make_event(EventKind::Bg);
    event.bg.colour = rem16(colour, 16);
    report(event);
}

void command_cls() { report_event(EventKind::Cls); }

void command_circle() {
    const Value r = read_operand();
    const TurtleState& t = State.turtle;
    Event event = make_event(EventKind::Circle);
    event.circle = CircleEvent{t.x, t.y, r, sub16(t.x, r), sub16(t.y, r), add16(t.x, r), add16(t.y, r)};
    report(event);
}

void command_ellipse() {
    const Value a = read_operand();
    const Value b = read_operand();
    const TurtleState& t = State.turtle;
    Event event = make_event(EventKind::Ellipse);
    event.ellipse = EllipseEvent{t.x, t.y, a, b, sub16(t.x, a), sub16(t.y, b), add16(t.x, a), add16(t.y, b)};
    report(event);
}

void command_arc() {
    const Value r = read_operand();
    const Value degrees = read_operand();
    const TurtleState& t = State.turtle;
    // The start point is where FORWARD r would go; the end angle is not
    // reduced by 360.
    const Value end = add16(t.heading, degrees);
    Event event = make_event(EventKind::Arc);
    event.arc = ArcEvent{t.x,
                         t.y,
                         r,
                         degrees,
                         sub16(t.x, r),
                         sub16(t.y, r),
                         add16(t.x, r),
                         add16(t.y, r),
                         round_to_value(sin_degrees(t.heading) * r + t.x),
                         round_to_value(cos_degrees(t.heading) * r + t.y),
                         round_to_value(sin_degrees(end) * r + t.x),
                         round_to_value(cos_degrees(end) * r + t.y)};
    report(event);
}

void command_wait() {
    report_event(EventKind::WaitStarted);
    current_output().wait_for_key();
    report_event(EventKind::WaitEnded);
}

}  // namespace kospel
