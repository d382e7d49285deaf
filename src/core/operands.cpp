// read_operand, the number conversion and evaluate_condition.
#include "core/operands.h"

#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/name_tables.h"
#include "core/run_state.h"
#include "core/text_memo.h"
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
    TokenRead* read = read_token_entry();
    if (read == nullptr) fatal_error_with_name(Messages::RequiresNumber, found_command().name);
    // An operand read again where it was read before is known by now.
    if (read->as == Decoded::Number) {
        KOSPEL_CHECK_MEMO(read->value == convert_number(State.TokenBuffer));
        return read->value;
    }
    if (read->as == Decoded::Variable) {
        KOSPEL_CHECK_MEMO(find_variable() && State.variable_index == read->value);
        State.variable_index = read->value;
        return State.VariableTable[read->value].value;
    }
    const char first = State.TokenBuffer[0];
    if (is_digit(first) || first == '-') {
        const Value value = convert_number(State.TokenBuffer);
        *read = TokenRead{read->start, read->length, Decoded::Number, value};
        return value;
    }
    if (!find_variable()) fatal_error_with_name(Messages::VariableNotFound, State.TokenBuffer);
    *read = TokenRead{read->start, read->length, Decoded::Variable, State.variable_index};
    return State.VariableTable[State.variable_index].value;
}

NameRead read_variable_name() {
    TokenRead* read = read_token_entry();
    if (read == nullptr) return NameRead::TextEnded;
    if (read->as == Decoded::Name) {
        KOSPEL_CHECK_MEMO(find_variable() && State.variable_index == read->value);
        State.variable_index = read->value;
        return NameRead::Found;
    }
    if (!find_variable()) return NameRead::NotFound;
    *read = TokenRead{read->start, read->length, Decoded::Name, State.variable_index};
    return NameRead::Found;
}

namespace {

// The comparison a condition's operator token names; false for none.
bool decode_comparison(const char* op, Comparison& comparison) {
    if (op[0] == '<' && op[1] == '>' && op[2] == '\0') comparison = Comparison::NotEqual;
    else if (op[0] == '<') comparison = Comparison::Less;
    else if (op[0] == '>') comparison = Comparison::Greater;
    else if (op[0] == '=') comparison = Comparison::Equal;
    else return false;
    return true;
}

}  // namespace

bool evaluate_condition() {
    const Value a = read_operand();
    TokenRead* read = read_token_entry();
    if (read == nullptr) fatal_error(Messages::IncompleteConditional);
    Comparison comparison = Comparison::Less;
    // Reading the second operand overwrites the TokenBuffer, so a token that
    // names no comparison is kept for the message.
    char op[TokenCapacity];
    bool named = true;
    if (read->as == Decoded::Operator) {
        comparison = static_cast<Comparison>(read->value);
        KOSPEL_CHECK_MEMO(decode_comparison(State.TokenBuffer, comparison) &&
                          comparison == static_cast<Comparison>(read->value));
    } else if (decode_comparison(State.TokenBuffer, comparison)) {
        *read = TokenRead{read->start, read->length, Decoded::Operator, static_cast<int16_t>(comparison)};
    } else {
        std::memcpy(op, State.TokenBuffer, sizeof op);
        named = false;
    }
    const Value b = read_operand();
    if (!named) fatal_error_with_name(Messages::InvalidOperator, op);
    switch (comparison) {
    case Comparison::Less: return a < b;
    case Comparison::Greater: return a > b;
    case Comparison::Equal: return a == b;
    case Comparison::NotEqual: return a != b;
    }
    return false;
}

}  // namespace kospel
