// Turtle state and motion: TURN, POINT, PENUP, PENDN, FORWARD and GOTO.
#include "commands/turtle.h"

#include <cmath>

#include "commands/handlers.h"

namespace kospel {

namespace {

constexpr Value MaxColumn = 639;
constexpr Value MaxRow = 479;

double degrees_to_radians(Value angle) { return static_cast<double>(angle) / 360.0 * 710.0 / 113.0; }

// The table's entry for angle, or -1 when it has none. Each is worked out
// by the same expression as any other angle the first time it is asked for,
// so a value from the table is the very value computed afresh.
int table_entry(Run& run, Value angle) {
    if (angle < -359 || angle > 359) return -1;
    const int entry = angle + 359;
    DegreeTable& degrees = run.degrees;
    if (!degrees.known[entry]) {
        degrees.sine[entry] = std::sin(degrees_to_radians(angle));
        degrees.cosine[entry] = std::cos(degrees_to_radians(angle));
        degrees.known[entry] = true;
    }
    return entry;
}

}  // namespace

double sin_degrees(Run& run, Value angle) {
    const int entry = table_entry(run, angle);
    return entry >= 0 ? run.degrees.sine[entry] : std::sin(degrees_to_radians(angle));
}

double cos_degrees(Run& run, Value angle) {
    const int entry = table_entry(run, angle);
    return entry >= 0 ? run.degrees.cosine[entry] : std::cos(degrees_to_radians(angle));
}

Value round_to_value(double v) {
    if (!std::isfinite(v)) return 0;
    // fmod is exact, so the low 16 bits come out right for any finite size;
    // past 2^68 every double is a multiple of 65536 and gives 0.
    const double low = std::fmod(std::floor(v + 0.5), 65536.0);
    return wrap16(static_cast<int64_t>(low));
}

void start_turtle(Run& run) {
    run.turtle = StartTurtle;
    command_cls(run, Operands{-1, {0, 0}});
}

void command_turn(Run& run, const Operands& operands) {
    const Value amount = number(run, operands, 0);
    run.turtle.heading = rem16(add16(run.turtle.heading, amount), 360);
    emit(run, TurnEvent{.amount = amount});
}

void command_point(Run& run, const Operands& operands) {
    const Value angle = number(run, operands, 0);
    run.turtle.heading = rem16(angle, 360);
    emit(run, PointEvent{.angle = angle});
}

void command_penup(Run& run, const Operands&) {
    run.turtle.pen_down = 0;
    emit(run, PenUpEvent{});
}

void command_pendn(Run& run, const Operands&) {
    run.turtle.pen_down = 1;
    emit(run, PenDownEvent{});
}

void command_forward(Run& run, const Operands& operands) {
    TurtleState& turtle = run.turtle;
    const Value distance = number(run, operands, 0);
    const ForwardEvent forward{.distance = distance,
                               .from_x = turtle.x,
                               .from_y = turtle.y,
                               .to_x = round_to_value(sin_degrees(run, turtle.heading) * distance + turtle.x),
                               .to_y = round_to_value(cos_degrees(run, turtle.heading) * distance + turtle.y),
                               .pen_down = turtle.pen_down};
    turtle.x = forward.to_x;
    turtle.y = forward.to_y;
    emit(run, forward);
}

void command_goto(Run& run, const Operands& operands) {
    TurtleState& turtle = run.turtle;
    const Value x = number(run, operands, 0);
    const Value y = number(run, operands, 1);
    const GoToEvent go_to{.to_x = x > MaxColumn ? MaxColumn : x,
                          .to_y = y > MaxRow ? MaxRow : y,
                          .from_x = turtle.x,
                          .from_y = turtle.y,
                          .pen_down = turtle.pen_down};
    turtle.x = go_to.to_x;
    turtle.y = go_to.to_y;
    emit(run, go_to);
}

}  // namespace kospel
