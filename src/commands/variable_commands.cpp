// The commands that work on a named variable: ASSIGN, GETX, GETY, GETANG, ADD,
// SUB, MUL, DIV, MOD, POWN, ROOTN and RAND.
#include <cmath>
#include <cstdio>

#include "commands/handlers.h"
#include "commands/random.h"
#include "commands/turtle.h"
#include "core/events.h"
#include "core/name_tables.h"
#include "core/operands.h"
#include "core/run_state.h"
#include "core/token_reader.h"
#include "frame/fatal_error.h"

namespace {

// Reads the variable's name and finds it (ASSIGN creates it). Returns the
// saved index, or -1 when the text has ended where the name is due: the
// command then does nothing at all. The index is saved because reading a
// variable operand moves variable_index.
int take_variable(const char* missing_message) {
    if (!read_token()) return -1;
    if (!find_variable()) {
        if (missing_message == nullptr) create_variable();
        else fatal_error_with_name(missing_message, State.TokenBuffer);
    }
    return State.variable_index;
}

VariableEntry& variable(int index) { return State.VariableTable[index]; }

void store(int index, Value v, EventKind kind, std::initializer_list<Value> line) {
    variable(index).value = v;
    report_event(kind, line, variable(index).name);
}

Value read_divisor() {
    const Value divisor = read_operand();
    if (divisor == 0) fatal_error("Division by zero");
    return divisor;
}

// Reports of the platform's maths library that leave the run going.
void report_maths_error(const char* text) { std::fputs(text, stderr); }

}  // namespace

void command_assign() {
    const int i = take_variable(nullptr);
    if (i < 0) return;
    const Value v = read_operand();
    store(i, v, EventKind::Assigned, {v});
}

void command_getx() {
    const int i = take_variable("Variable '%s' not found in getx");
    if (i < 0) return;
    store(i, State.turtle.x, EventKind::GotX, {State.turtle.x});
}

void command_gety() {
    const int i = take_variable("Variable '%s' not found in gety");
    if (i < 0) return;
    store(i, State.turtle.y, EventKind::GotY, {State.turtle.y});
}

void command_getang() {
    const int i = take_variable("Variable '%s' not found in getang");
    if (i < 0) return;
    store(i, State.turtle.heading, EventKind::GotHeading, {State.turtle.heading});
}

void command_add() {
    const int i = take_variable("Variable '%s' not found in add");
    if (i < 0) return;
    const Value value = read_operand();
    const Value v = add16(variable(i).value, value);
    store(i, v, EventKind::Added, {value, v});
}

void command_sub() {
    const int i = take_variable("Variable '%s' not found in sub");
    if (i < 0) return;
    const Value value = read_operand();
    const Value v = sub16(variable(i).value, value);
    store(i, v, EventKind::Subtracted, {value, v});
}

void command_mul() {
    const int i = take_variable("Variable '%s' not found in mul");
    if (i < 0) return;
    const Value value = read_operand();
    const Value v = mul16(variable(i).value, value);
    store(i, v, EventKind::Multiplied, {value, v});
}

void command_div() {
    const int i = take_variable("Variable '%s' not found in div");
    if (i < 0) return;
    const Value divisor = read_divisor();
    const Value v = div16(variable(i).value, divisor);
    store(i, v, EventKind::Divided, {divisor, v});
}

void command_mod() {
    const int i = take_variable("Variable '%s' not found");
    if (i < 0) return;
    const Value divisor = read_divisor();
    const Value v = rem16(variable(i).value, divisor);
    store(i, v, EventKind::TookMod, {divisor, v});
}

void command_pown() {
    const int i = take_variable("Variable '%s' not found");
    if (i < 0) return;
    const Value exponent = read_operand();
    const Value base = variable(i).value;
    Value v = 0;
    if (base == 0 && exponent <= 0) {
        report_maths_error("pow: DOMAIN error\r\n");
    } else {
        const double power = std::pow(static_cast<double>(base), static_cast<double>(exponent));
        if (!std::isfinite(power)) fatal_error("POWN result out of range");
        v = round_to_value(power);
    }
    store(i, v, EventKind::Raised, {exponent, v});
}

void command_rootn() {
    const int i = take_variable("Variable '%s' not found");
    if (i < 0) return;
    const Value degree = read_operand();
    const Value radicand = variable(i).value;
    Value v = 0;
    if (radicand == 0 && degree >= 1) {
        report_maths_error("log: SING error\r\n");
    } else {
        // A root of degree 0 has no value; nor has a negative root of 0.
        if (degree == 0) fatal_error("ROOTN result out of range");
        // Widened first, so that -32768 has the magnitude 32768.
        const double magnitude = std::fabs(static_cast<double>(radicand));
        const double root = std::exp(std::log(magnitude) / static_cast<double>(degree));
        if (!std::isfinite(root)) fatal_error("ROOTN result out of range");
        v = round_to_value(root);
    }
    store(i, v, EventKind::TookRoot, {degree, v});
}

void command_rand() {
    const int i = take_variable("Variable '%s' not found in rand");
    if (i < 0) return;
    const Value limit = read_divisor();
    const Value v = wrap16(next_random() % int32_t{limit});
    store(i, v, EventKind::SetRandom, {v, limit});
}
