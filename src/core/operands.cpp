// read_operand, the number conversion and the reading of a condition.
#include "core/operands.h"

#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/name_tables.h"
#include "core/token_reader.h"

namespace kospel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The outcomes a condition's operator token holds for; 0 for a token that
// names no comparison.
uint8_t comparison_of(const char* op) {
    if (op[0] == '<' && op[1] == '>' && op[2] == '\0') return OutcomeLess | OutcomeGreater;
    if (op[0] == '<') return OutcomeLess;
    if (op[0] == '>') return OutcomeGreater;
    if (op[0] == '=') return OutcomeEqual;
    return 0;
}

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

int16_t read_operand(Run& run) {
    if (!read_token(run)) fatal_error_with_name(run, Messages::RequiresNumber, run.commands[run.command_index].name);
    const char first = run.TokenBuffer[0];
    if (is_digit(first) || first == '-') {
        const int16_t slot = number_slot(run.reading.token_start);
        run.values[slot] = convert_number(run.TokenBuffer);
        return slot;
    }
    const int entry = find_variable(run);
    if (entry < 0) fatal_error_with_name(run, Messages::VariableNotFound, run.TokenBuffer);
    return static_cast<int16_t>(entry);
}

Condition read_condition(Run& run) {
    Condition condition{};
    condition.first = read_operand(run);
    if (!read_token(run)) fatal_error(run, Messages::IncompleteConditional);
    // Reading the second operand overwrites the TokenBuffer, so the operator
    // is kept for the message.
    char op[TokenCapacity];
    std::memcpy(op, run.TokenBuffer, sizeof op);
    condition.holds = comparison_of(op);
    condition.second = read_operand(run);
    if (condition.holds == 0) fatal_error_with_name(run, Messages::InvalidOperator, op);
    return condition;
}

}  // namespace kospel
