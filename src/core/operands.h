// Operands (a decimal literal or a variable's name) and the comparison of two
// operands that drives conditionals and loops, as the first run of an action
// reads them; what they decode to is the step's (core/steps.h).
#pragma once

#include <cstdint>

#include "core/run.h"
#include "core/values.h"

namespace kospel {

// The value of a number token: an optional '-' or '+', the longest run of
// digits, modulo 65536 as two's complement; the rest of the token is ignored.
Value convert_number(const char* token);

// Reads one token, an operand, and returns its value's slot: a number's, with
// the value put there, or the variable's entry. Stops the run when the text
// has ended ("%s requires number", naming the command at command_index) or
// the token names no variable.
int16_t read_operand(Run& run);

// A condition read: its operands' slots and the outcomes its comparison
// holds for.
struct Condition {
    int16_t first;
    int16_t second;
    uint8_t holds;
};

// Reads operand, operator, operand.
Condition read_condition(Run& run);

// Whether the condition holds for the operands' values now.
inline bool condition_holds(const Run& run, int16_t first, int16_t second, uint8_t holds) {
    const Value a = run.values[first];
    const Value b = run.values[second];
    // The one outcome of comparing a with b, found without a branch.
    const unsigned outcome = 1U << (static_cast<unsigned>(a >= b) + static_cast<unsigned>(a > b));
    return (holds & outcome) != 0;
}

}  // namespace kospel
