// Shapes, colours and waiting: FG, BG, CLS, CIRCLE, ARC, WAIT and ELLIPSE.
// The handlers compute the figure's box and vectors in 16-bit arithmetic and
// hand them on; how they are drawn, or traced, is the output's business.
#include "commands/handlers.h"
#include "commands/turtle.h"
#include "core/events.h"
#include "core/operands.h"
#include "core/run_state.h"

void command_fg() {
    const Value colour = read_operand();
    State.drawing_colour = rem16(colour, 16);
    report_event(EventKind::Fg, {State.drawing_colour});
}

void command_bg() {
    const Value colour = read_operand();
    report_event(EventKind::Bg, {rem16(colour, 16)});
}

void command_cls() { report_event(EventKind::Cls, {}); }

void command_circle() {
    const Value r = read_operand();
    const TurtleState& t = State.turtle;
    report_event(EventKind::Circle, {t.x, t.y, r, sub16(t.x, r), sub16(t.y, r), add16(t.x, r), add16(t.y, r)});
}

void command_ellipse() {
    const Value a = read_operand();
    const Value b = read_operand();
    const TurtleState& t = State.turtle;
    report_event(EventKind::Ellipse,
                 {t.x, t.y, a, b, sub16(t.x, a), sub16(t.y, b), add16(t.x, a), add16(t.y, b)});
}

void command_arc() {
    const Value r = read_operand();
    const Value degrees = read_operand();
    const TurtleState& t = State.turtle;
    // The start point is where FORWARD r would go; the end angle is not
    // reduced by 360.
    const Value x3 = round_to_value(sin_degrees(t.heading) * r + t.x);
    const Value y3 = round_to_value(cos_degrees(t.heading) * r + t.y);
    const Value end = add16(t.heading, degrees);
    const Value x4 = round_to_value(sin_degrees(end) * r + t.x);
    const Value y4 = round_to_value(cos_degrees(end) * r + t.y);
    report_event(EventKind::Arc, {t.x, t.y, r, degrees, sub16(t.x, r), sub16(t.y, r), add16(t.x, r),
                                  add16(t.y, r), x3, y3, x4, y4});
}

void command_wait() {
    report_event(EventKind::WaitStarted, {});
    State.output->wait_for_key();
    report_event(EventKind::WaitEnded, {});
}
