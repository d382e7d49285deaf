// read_operand, the number conversion and evaluate_condition.
#include "core/operands.h"

#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/name_tables.h"
#include "core/run_state.h"
#include "core/token_reader.h"

namespace kospel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Value convert_number(const char* token) {
    bool negative = false;
    if (*token == '-' || *token == '+') {
        negative = *token == '-';
        ++token;
    }
    uint32_t value = 0;
    for (; is_digit(*token); ++token) value = (value * 10 + static_cast<uint32_t>(*token - '0')) & 0xFFFFu;
    if (negative) value = (0x10000u - value) & 0xFFFFu;
    return wrap16(value);
}

Value read_operand() {
    if (!read_token()) fatal_error_with_name(Messages::RequiresNumber, found_command().name);
    const char first = State.TokenBuffer[0];
    if (is_digit(first) || first == '-') return convert_number(State.TokenBuffer);
    if (!find_variable()) fatal_error_with_name(Messages::VariableNotFound, State.TokenBuffer);
    return State.VariableTable[State.variable_index].value;
}

bool evaluate_condition() {
    const Value a = read_operand();
    if (!read_token()) fatal_error(Messages::IncompleteConditional);
    // Reading the second operand overwrites the TokenBuffer.
    char op[TokenCapacity];
    std::memcpy(op, State.TokenBuffer, sizeof op);
    const Value b = read_operand();
    if (op[0] == '<' && op[1] == '>' && op[2] == '\0') return a != b;
    switch (op[0]) {
    case '<': return a < b;
    case '>': return a > b;
    case '=': return a == b;
    default: fatal_error_with_name(Messages::InvalidOperator, op);
    }
}

}  // namespace kospel
