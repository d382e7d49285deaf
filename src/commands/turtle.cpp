// Turtle state and motion: TURN, POINT, PENUP, PENDN, FORWARD and GOTO.
#include "commands/turtle.h"

#include <cmath>

#include "commands/handlers.h"
#include "core/events.h"
#include "core/operands.h"
#include "core/run_state.h"

namespace kospel {

namespace {

constexpr Value MaxColumn = 639;
constexpr Value MaxRow = 479;

double degrees_to_radians(Value angle) { return static_cast<double>(angle) / 360.0 * 710.0 / 113.0; }

// Sine and cosine of the headings a turtle can have, -359 to 359, each
// worked out by the same expression as any other angle the first time it is
// asked for, so a value from the table is the very value computed afresh.
constexpr int TableAngles = 2 * 359 + 1;

struct DegreeTable {
    double sine[TableAngles];
    double cosine[TableAngles];
    bool known[TableAngles];
};

DegreeTable Degrees;

// The table's entry for angle, or -1 when it has none.
int table_entry(Value angle) {
    if (angle < -359 || angle > 359) return -1;
    const int entry = angle + 359;
    if (!Degrees.known[entry]) {
        Degrees.sine[entry] = std::sin(degrees_to_radians(angle));
        Degrees.cosine[entry] = std::cos(degrees_to_radians(angle));
        Degrees.known[entry] = true;
    }
    return entry;
}

}  // namespace

double sin_degrees(Value angle) {
    const int entry = table_entry(angle);
    return entry >= 0 ? Degrees.sine[entry] : std::sin(degrees_to_radians(angle));
}

double cos_degrees(Value angle) {
    const int entry = table_entry(angle);
    return entry >= 0 ? Degrees.cosine[entry] : std::cos(degrees_to_radians(angle));
}

Value round_to_value(double v) {
    if (!std::isfinite(v)) return 0;
    // fmod is exact, so the low 16 bits come out right for any finite size;
    // past 2^68 every double is a multiple of 65536 and gives 0.
    const double low = std::fmod(std::floor(v + 0.5), 65536.0);
    return wrap16(static_cast<int64_t>(low));
}

void start_turtle() {
    State.turtle = TurtleState{320, 240, 0, 1};
    command_cls();
}

void command_turn() {
    const Value amount = read_operand();
    Event event = make_event(EventKind::Turn);
    event.turn.amount = amount;
    State.turtle.heading = rem16(add16(State.turtle.heading, amount), 360);
    report(event);
}

void command_point() {
    const Value angle = read_operand();
    Event event = make_event(EventKind::Point);
    event.point.angle = angle;
    State.turtle.heading = rem16(angle, 360);
    report(event);
}

void command_penup() {
    State.turtle.pen_down = 0;
    report_event(EventKind::PenUp);
}

void command_pendn() {
    State.turtle.pen_down = 1;
    report_event(EventKind::PenDown);
}

void command_forward() {
    const Value distance = read_operand();
    TurtleState& turtle = State.turtle;
    Event event = make_event(EventKind::Forward);
    ForwardEvent& forward = event.forward;
    forward.distance = distance;
    forward.from_x = turtle.x;
    forward.from_y = turtle.y;
    forward.to_x = round_to_value(sin_degrees(turtle.heading) * distance + turtle.x);
    forward.to_y = round_to_value(cos_degrees(turtle.heading) * distance + turtle.y);
    forward.pen_down = turtle.pen_down;
    turtle.x = forward.to_x;
    turtle.y = forward.to_y;
    report(event);
}

void command_goto() {
    Value gx = read_operand();
    if (gx > MaxColumn) gx = MaxColumn;
    Value gy = read_operand();
    if (gy > MaxRow) gy = MaxRow;
    TurtleState& turtle = State.turtle;
    Event event = make_event(EventKind::GoTo);
    event.go_to = GoToEvent{gx, gy, turtle.x, turtle.y, turtle.pen_down};
    turtle.x = gx;
    turtle.y = gy;
    report(event);
}

}  // namespace kospel
