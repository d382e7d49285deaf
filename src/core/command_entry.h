// The shape of the CommandTable, which the core looks names up in and calls
// through. The rows themselves are the commands' own; the run sequence hands
// them to the core when a run starts.
#pragma once

#include <cstdint>

#include "core/limits.h"
#include "core/values.h"

namespace kospel {

using CommandHandler = void (*)();

// A command of a variable and an operand, run from what its tokens decoded
// to: the variable's VariableTable entry and the operand's value, the
// reading of both already done.
using DecodedHandler = void (*)(int variable, Value operand);

struct CommandEntry {
    char name[NameCapacity];  // capital letters, NUL-padded; empty for the terminator
    CommandHandler handler;   // reads its own operands; nullptr for the terminator
    // What follows the name, one letter an operand: 'v' a variable's name,
    // 'n' a number or a variable's value. For tools that show the commands.
    const char* operands;
    // For commands of a variable and an operand ("vn"): the same command run
    // on decoded operands; nullptr for the others.
    DecodedHandler decoded = nullptr;
};

constexpr int CommandCount = 25;

// Row numbers are command_index values: 0 is TURN, the index quoted before any
// name has been looked up, and CommandCount the terminator.
using CommandRows = CommandEntry[CommandCount + 1];

}  // namespace kospel
