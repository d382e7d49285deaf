// Shapes, colours and waiting: FG, BG, CLS, CIRCLE, ARC, WAIT and ELLIPSE.
// The handlers compute the figure's box and vectors in 16-bit arithmetic and
// hand them on; how they are drawn, or traced, is the output's business.
#include "commands/handlers.h"
#include "commands/turtle.h"

namespace kospel {

void command_fg(Run& run, const Operands& operands) {
    run.drawing_colour = rem16(number(run, operands, 0), 16);
    emit(run, FgEvent{.colour = run.drawing_colour});
}

void command_bg(Run& run, const Operands& operands) {
    emit(run, BgEvent{.colour = rem16(number(run, operands, 0), 16)});
}

void command_cls(Run& run, const Operands&) { emit(run, ClsEvent{}); }

void command_circle(Run& run, const Operands& operands) {
    const TurtleState& t = run.turtle;
    const Value r = number(run, operands, 0);
    emit(run, CircleEvent{.x = t.x,
                          .y = t.y,
                          .radius = r,
                          .left = sub16(t.x, r),
                          .top = sub16(t.y, r),
                          .right = add16(t.x, r),
                          .bottom = add16(t.y, r)});
}

void command_ellipse(Run& run, const Operands& operands) {
    const TurtleState& t = run.turtle;
    const Value a = number(run, operands, 0);
    const Value b = number(run, operands, 1);
    emit(run, EllipseEvent{.x = t.x,
                           .y = t.y,
                           .x_radius = a,
                           .y_radius = b,
                           .left = sub16(t.x, a),
                           .top = sub16(t.y, b),
                           .right = add16(t.x, a),
                           .bottom = add16(t.y, b)});
}

void command_arc(Run& run, const Operands& operands) {
    if (!takes(run, EventKind::Arc)) return;
    const TurtleState& t = run.turtle;
    const Value r = number(run, operands, 0);
    const Value degrees = number(run, operands, 1);
    // The start point is where FORWARD r would go; the end angle is not
    // reduced by 360.
    const Value end = add16(t.heading, degrees);
    emit(run, ArcEvent{.x = t.x,
                       .y = t.y,
                       .radius = r,
                       .degrees = degrees,
                       .left = sub16(t.x, r),
                       .top = sub16(t.y, r),
                       .right = add16(t.x, r),
                       .bottom = add16(t.y, r),
                       .start_x = round_to_value(sin_degrees(run, t.heading) * r + t.x),
                       .start_y = round_to_value(cos_degrees(run, t.heading) * r + t.y),
                       .end_x = round_to_value(sin_degrees(run, end) * r + t.x),
                       .end_y = round_to_value(cos_degrees(run, end) * r + t.y)});
}

// The wait itself is the run's driver's: the run stops behind this command
// (its row says so), and the wait's end is reported when the run resumes.
void command_wait(Run& run, const Operands&) { emit(run, WaitStartedEvent{}); }

}  // namespace kospel
