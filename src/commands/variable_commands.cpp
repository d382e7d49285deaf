// The commands that work on a named variable: ASSIGN, GETX, GETY, GETANG, ADD,
// SUB, MUL, DIV, MOD, POWN, ROOTN and RAND. The executor has read the
// variable and the operand (ASSIGN's variable created if it was missing), so
// each handler is what the command does with them. All but ASSIGN and RAND
// share one of two shapes: a variable set from the turtle, or a variable
// combined with an operand.
#include <cmath>

#include "commands/handlers.h"
#include "commands/random.h"
#include "commands/turtle.h"
#include "core/arithmetic.h"
#include "core/fatal_error.h"
#include "core/messages.h"

namespace kospel {

namespace {

// A divisor or limit, just after its token.
Value checked_divisor(const Run& run, Value divisor) {
    if (divisor == 0) fatal_error(run, Messages::DivisionByZero);
    return divisor;
}

// GETX, GETY, GETANG: the variable takes one of the turtle's values.
template <class Fields>
void set_from_turtle(Run& run, int variable, Value value) {
    variable_value(run, variable) = value;
    emit(run, Fields{.variable = variable_name(run, variable), .value = value});
}

// ADD, SUB, MUL, DIV, MOD, POWN, ROOTN: the variable becomes what combine
// makes of it and the operand.
template <class Fields>
[[gnu::noinline]] void give_combined(Run& run, int variable, Value operand, Value result) {
    make_and_give(run, Fields{.variable = variable_name(run, variable), .operand = operand, .value = result});
}

// The event's fields are worked out only for an output that takes them: in a
// counting loop this is most of what a command does besides its sum.
template <class Fields>
void combine(Run& run, int variable, Value operand, Value result) {
    variable_value(run, variable) = result;
    if (takes(run, Fields::kind)) give_combined<Fields>(run, variable, operand, result);
}

Value power(Run& run, Value base, Value exponent) {
    if (base == 0 && exponent <= 0) {
        run.output->report_maths(MathsReport::PowerDomain);
        return 0;
    }
    const double result = std::pow(static_cast<double>(base), static_cast<double>(exponent));
    if (!std::isfinite(result)) fatal_error(run, Messages::PowerOutOfRange);
    return round_to_value(result);
}

Value root(Run& run, Value radicand, Value degree) {
    if (radicand == 0 && degree >= 1) {
        run.output->report_maths(MathsReport::LogSingularity);
        return 0;
    }
    // A root of degree 0 has no value; nor has a negative root of 0.
    if (degree == 0) fatal_error(run, Messages::RootOutOfRange);
    // Widened first, so that -32768 has the magnitude 32768.
    const double magnitude = std::fabs(static_cast<double>(radicand));
    const double result = std::exp(std::log(magnitude) / static_cast<double>(degree));
    if (!std::isfinite(result)) fatal_error(run, Messages::RootOutOfRange);
    return round_to_value(result);
}

}  // namespace

void command_assign(Run& run, const Operands& operands) {
    const Value value =
        arithmetic_result(Arithmetic::Assign, variable_value(run, operands.variable), number(run, operands, 0));
    variable_value(run, operands.variable) = value;
    emit(run, AssignedEvent{.variable = variable_name(run, operands.variable), .value = value});
}

void command_getx(Run& run, const Operands& operands) {
    set_from_turtle<GotXEvent>(run, operands.variable, run.turtle.x);
}
void command_gety(Run& run, const Operands& operands) {
    set_from_turtle<GotYEvent>(run, operands.variable, run.turtle.y);
}
void command_getang(Run& run, const Operands& operands) {
    set_from_turtle<GotHeadingEvent>(run, operands.variable, run.turtle.heading);
}

void command_add(Run& run, const Operands& operands) {
    const int v = operands.variable;
    const Value operand = number(run, operands, 0);
    combine<AddedEvent>(run, v, operand, arithmetic_result(Arithmetic::Add, variable_value(run, v), operand));
}
void command_sub(Run& run, const Operands& operands) {
    const int v = operands.variable;
    const Value operand = number(run, operands, 0);
    combine<SubtractedEvent>(run, v, operand, arithmetic_result(Arithmetic::Sub, variable_value(run, v), operand));
}
void command_mul(Run& run, const Operands& operands) {
    const int v = operands.variable;
    const Value operand = number(run, operands, 0);
    combine<MultipliedEvent>(run, v, operand, arithmetic_result(Arithmetic::Mul, variable_value(run, v), operand));
}
void command_div(Run& run, const Operands& operands) {
    const int v = operands.variable;
    const Value divisor = checked_divisor(run, number(run, operands, 0));
    combine<DividedEvent>(run, v, divisor, arithmetic_result(Arithmetic::Div, variable_value(run, v), divisor));
}
void command_mod(Run& run, const Operands& operands) {
    const int v = operands.variable;
    const Value divisor = checked_divisor(run, number(run, operands, 0));
    combine<TookModEvent>(run, v, divisor, arithmetic_result(Arithmetic::Mod, variable_value(run, v), divisor));
}
void command_pown(Run& run, const Operands& operands) {
    const int v = operands.variable;
    const Value operand = number(run, operands, 0);
    combine<RaisedEvent>(run, v, operand, power(run, variable_value(run, v), operand));
}
void command_rootn(Run& run, const Operands& operands) {
    const int v = operands.variable;
    const Value operand = number(run, operands, 0);
    combine<TookRootEvent>(run, v, operand, root(run, variable_value(run, v), operand));
}

void command_rand(Run& run, const Operands& operands) {
    const int v = operands.variable;
    const Value limit = checked_divisor(run, number(run, operands, 0));
    const Value value = wrap16(next_random(run) % int32_t{limit});
    variable_value(run, v) = value;
    emit(run, SetRandomEvent{.variable = variable_name(run, v), .value = value, .limit = limit});
}

}  // namespace kospel
