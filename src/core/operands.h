// Operands (a decimal literal or a variable's name) and the comparison of two
// operands that drives conditionals and loops.
#pragma once

#include "core/values.h"

namespace kospel {

// The value of a number token: an optional '-', the longest run of digits,
// modulo 65536 as two's complement; the rest of the token is ignored.
Value convert_number(const char* token);

// Reads one token and returns its value; stops the run when the text has ended
// or the token names no variable.
Value read_operand();

// What reading a command's variable name found.
enum class NameRead { TextEnded, Found, NotFound };

// Reads one token, a variable's name, and looks it up: on Found,
// variable_index is its entry; on NotFound, the TokenBuffer holds the name.
NameRead read_variable_name();

// Reads operand, operator, operand; true when the comparison holds.
bool evaluate_condition();

}  // namespace kospel
