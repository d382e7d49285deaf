// The commands that set a variable from itself and one number: what each
// makes of the two, and the event it gives, listed once. A command's row
// names its operation (core/command_entry.h); its handler works the value out
// here and gives the event, and the executor works it out here itself,
// without calling the handler, where the run's output does not take the
// event: a counting loop is mostly such commands, and most outputs (a
// picture) take none of their events.
#pragma once

#include <cstdint>

#include "core/events.h"
#include "core/values.h"

namespace kospel {

// ORDER ARITHMETIC: each row an operation, the event its command gives, and
// whether its operand divides (a divisor of 0 is then the handler's error,
// which the executor leaves to it).
#define KOSPEL_ARITHMETIC(OPERATION)   \
    OPERATION(Assign, Assigned, false) \
    OPERATION(Add, Added, false)       \
    OPERATION(Sub, Subtracted, false)  \
    OPERATION(Mul, Multiplied, false)  \
    OPERATION(Div, Divided, true)      \
    OPERATION(Mod, TookMod, true)

enum class Arithmetic : uint8_t {
    None,  // a command of any other kind
#define KOSPEL_ARITHMETIC_ENUM(operation, event, divides) operation,
    KOSPEL_ARITHMETIC(KOSPEL_ARITHMETIC_ENUM)
#undef KOSPEL_ARITHMETIC_ENUM
};

// What the operation makes of the variable's value and the operand; a
// dividing operation's operand is not 0.
constexpr Value arithmetic_result(Arithmetic operation, Value variable, Value operand) {
    switch (operation) {
    case Arithmetic::Assign: return operand;
    case Arithmetic::Add: return add16(variable, operand);
    case Arithmetic::Sub: return sub16(variable, operand);
    case Arithmetic::Mul: return mul16(variable, operand);
    case Arithmetic::Div: return div16(variable, operand);
    case Arithmetic::Mod: return rem16(variable, operand);
    case Arithmetic::None: break;
    }
    return variable;
}

}  // namespace kospel
