// The commands that work on a named variable: ASSIGN, GETX, GETY, GETANG, ADD,
// SUB, MUL, DIV, MOD, POWN, ROOTN and RAND. All but ASSIGN and RAND share one
// of two shapes: a variable set from the turtle, or a variable combined with
// an operand; each command is a row of its shape.
#include <cmath>

#include "commands/handlers.h"
#include "commands/random.h"
#include "commands/turtle.h"
#include "core/events.h"
#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/name_tables.h"
#include "core/operands.h"
#include "core/output.h"
#include "core/run_state.h"
#include "core/token_reader.h"

namespace kospel {

namespace {

// Reads the variable's name and finds it (ASSIGN, whose missing message is
// nullptr, creates it). Returns the found index, or -1 when the text has
// ended where the name is due: the command then does nothing at all. The
// index is kept by the caller because reading a variable operand moves
// variable_index.
int take_variable(const char* missing_message) {
    switch (read_variable_name()) {
    case NameRead::TextEnded: return -1;
    case NameRead::NotFound:
        if (missing_message == nullptr) create_variable();
        else fatal_error_with_name(missing_message, State.TokenBuffer);
        break;
    case NameRead::Found: break;
    }
    return State.variable_index;
}

VariableEntry& variable(int index) { return State.VariableTable[index]; }

// A divisor or limit, read or decoded, just after its token.
Value checked_divisor(Value divisor) {
    if (divisor == 0) fatal_error(Messages::DivisionByZero);
    return divisor;
}

Value read_divisor() { return checked_divisor(read_operand()); }

// GETX, GETY, GETANG: the variable takes one of the turtle's values.
template <EventKind Kind, auto Member>
void set_from_turtle(const char* missing_message, Value TurtleState::*field) {
    const int i = take_variable(missing_message);
    if (i < 0) return;
    const Value v = State.turtle.*field;
    variable(i).value = v;
    if (!event_heard(Kind)) return;
    Event event = make_event(Kind);
    event.*Member = {variable(i).name, v};
    report(event);
}

enum class OperandRule { Any, NotZero };

// ADD, SUB, MUL, DIV, MOD, POWN, ROOTN: the variable becomes what combine
// makes of it and the operand.
// What is left once the variable is found and the operand read.
template <EventKind Kind, auto Member>
void combine_into(int i, Value operand, Value (*combine)(Value, Value)) {
    const Value v = combine(variable(i).value, operand);
    variable(i).value = v;
    if (!event_heard(Kind)) return;
    Event event = make_event(Kind);
    event.*Member = {variable(i).name, operand, v};
    report(event);
}

template <EventKind Kind, auto Member>
void combine_with_operand(const char* missing_message, OperandRule rule, Value (*combine)(Value, Value)) {
    const int i = take_variable(missing_message);
    if (i < 0) return;
    const Value operand = rule == OperandRule::NotZero ? read_divisor() : read_operand();
    combine_into<Kind, Member>(i, operand, combine);
}

Value power(Value base, Value exponent) {
    if (base == 0 && exponent <= 0) {
        report_maths(MathsReport::PowerDomain);
        return 0;
    }
    const double result = std::pow(static_cast<double>(base), static_cast<double>(exponent));
    if (!std::isfinite(result)) fatal_error(Messages::PowerOutOfRange);
    return round_to_value(result);
}

Value root(Value radicand, Value degree) {
    if (radicand == 0 && degree >= 1) {
        report_maths(MathsReport::LogSingularity);
        return 0;
    }
    // A root of degree 0 has no value; nor has a negative root of 0.
    if (degree == 0) fatal_error(Messages::RootOutOfRange);
    // Widened first, so that -32768 has the magnitude 32768.
    const double magnitude = std::fabs(static_cast<double>(radicand));
    const double result = std::exp(std::log(magnitude) / static_cast<double>(degree));
    if (!std::isfinite(result)) fatal_error(Messages::RootOutOfRange);
    return round_to_value(result);
}

}  // namespace

namespace {

void assign_into(int i, Value v) {
    variable(i).value = v;
    if (!event_heard(EventKind::Assigned)) return;
    Event event = make_event(EventKind::Assigned);
    event.assigned = AssignedEvent{variable(i).name, v};
    report(event);
}

void rand_into(int i, Value limit) {
    const Value v = wrap16(next_random() % int32_t{limit});
    variable(i).value = v;
    if (!event_heard(EventKind::SetRandom)) return;
    Event event = make_event(EventKind::SetRandom);
    event.set_random = SetRandomEvent{variable(i).name, v, limit};
    report(event);
}

}  // namespace

void command_assign() {
    const int i = take_variable(nullptr);
    if (i < 0) return;
    assign_into(i, read_operand());
}

void command_getx() {
    set_from_turtle<EventKind::GotX, &Event::got_x>(Messages::VariableNotFoundInGetx, &TurtleState::x);
}
void command_gety() {
    set_from_turtle<EventKind::GotY, &Event::got_y>(Messages::VariableNotFoundInGety, &TurtleState::y);
}
void command_getang() {
    set_from_turtle<EventKind::GotHeading, &Event::got_heading>(Messages::VariableNotFoundInGetang,
                                                                &TurtleState::heading);
}

void command_add() {
    combine_with_operand<EventKind::Added, &Event::added>(Messages::VariableNotFoundInAdd, OperandRule::Any, add16);
}
void command_sub() {
    combine_with_operand<EventKind::Subtracted, &Event::subtracted>(Messages::VariableNotFoundInSub, OperandRule::Any,
                                                                    sub16);
}
void command_mul() {
    combine_with_operand<EventKind::Multiplied, &Event::multiplied>(Messages::VariableNotFoundInMul, OperandRule::Any,
                                                                    mul16);
}
void command_div() {
    combine_with_operand<EventKind::Divided, &Event::divided>(Messages::VariableNotFoundInDiv, OperandRule::NotZero,
                                                              div16);
}
void command_mod() {
    combine_with_operand<EventKind::TookMod, &Event::took_mod>(Messages::VariableNotFound, OperandRule::NotZero, rem16);
}
void command_pown() {
    combine_with_operand<EventKind::Raised, &Event::raised>(Messages::VariableNotFound, OperandRule::Any, power);
}
void command_rootn() {
    combine_with_operand<EventKind::TookRoot, &Event::took_root>(Messages::VariableNotFound, OperandRule::Any, root);
}

void command_rand() {
    const int i = take_variable(Messages::VariableNotFoundInRand);
    if (i < 0) return;
    rand_into(i, read_divisor());
}

// The same commands on decoded operands: the reading is done, and with it
// every check a read makes.
void decoded_assign(int i, Value operand) { assign_into(i, operand); }
void decoded_add(int i, Value operand) { combine_into<EventKind::Added, &Event::added>(i, operand, add16); }
void decoded_sub(int i, Value operand) { combine_into<EventKind::Subtracted, &Event::subtracted>(i, operand, sub16); }
void decoded_mul(int i, Value operand) { combine_into<EventKind::Multiplied, &Event::multiplied>(i, operand, mul16); }
void decoded_div(int i, Value operand) {
    combine_into<EventKind::Divided, &Event::divided>(i, checked_divisor(operand), div16);
}
void decoded_mod(int i, Value operand) {
    combine_into<EventKind::TookMod, &Event::took_mod>(i, checked_divisor(operand), rem16);
}
void decoded_pown(int i, Value operand) { combine_into<EventKind::Raised, &Event::raised>(i, operand, power); }
void decoded_rootn(int i, Value operand) { combine_into<EventKind::TookRoot, &Event::took_root>(i, operand, root); }
void decoded_rand(int i, Value operand) { rand_into(i, checked_divisor(operand)); }

}  // namespace kospel
