// Turtle state and motion: TURN, POINT, PENUP, PENDN, FORWARD and GOTO.
#include "commands/turtle.h"

#include <cmath>

#include "core/events.h"
#include "commands/handlers.h"
#include "core/operands.h"
#include "core/run_state.h"

namespace {

constexpr Value MaxColumn = 639;
constexpr Value MaxRow = 479;

double degrees_to_radians(Value angle) { return static_cast<double>(angle) / 360.0 * 710.0 / 113.0; }

}  // namespace

double sin_degrees(Value angle) { return std::sin(degrees_to_radians(angle)); }
double cos_degrees(Value angle) { return std::cos(degrees_to_radians(angle)); }

Value round_to_value(double v) {
    // fmod is exact, so the low 16 bits come out right for any finite size;
    // past 2^68 every double is a multiple of 65536 and gives 0.
    const double low = std::fmod(std::floor(v + 0.5), 65536.0);
    return wrap16(static_cast<int64_t>(low));
}

void command_turn() {
    const Value amount = read_operand();
    report_event(EventKind::Turn, {amount});
    State.turtle.heading = rem16(add16(State.turtle.heading, amount), 360);
}

void command_point() {
    const Value angle = read_operand();
    report_event(EventKind::Point, {angle});
    State.turtle.heading = rem16(angle, 360);
}

void command_penup() {
    State.turtle.pen_down = 0;
    report_event(EventKind::PenUp, {});
}

void command_pendn() {
    State.turtle.pen_down = 1;
    report_event(EventKind::PenDown, {});
}

void command_forward() {
    const Value distance = read_operand();
    TurtleState& turtle = State.turtle;
    const Value new_x = round_to_value(sin_degrees(turtle.heading) * distance + turtle.x);
    const Value new_y = round_to_value(cos_degrees(turtle.heading) * distance + turtle.y);
    report_event(EventKind::Forward, {distance, turtle.x, turtle.y, new_x, new_y, turtle.pen_down});
    turtle.x = new_x;
    turtle.y = new_y;
}

void command_goto() {
    Value gx = read_operand();
    if (gx > MaxColumn) gx = MaxColumn;
    Value gy = read_operand();
    if (gy > MaxRow) gy = MaxRow;
    TurtleState& turtle = State.turtle;
    const Value old_x = turtle.x;
    const Value old_y = turtle.y;
    turtle.x = gx;
    turtle.y = gy;
    report_event(EventKind::GoTo, {gx, gy, old_x, old_y, turtle.pen_down});
}
