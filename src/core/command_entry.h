// The shape of the CommandTable, which the core looks names up in and calls
// through. The rows themselves are the commands' own; whoever starts a run
// hands them to it.
#pragma once

#include <cstdint>

#include "core/arithmetic.h"
#include "core/limits.h"
#include "core/values.h"

namespace kospel {

struct Run;

// A command's operands as the executor has read them, in the order of its
// row's operand letters: the variable's VariableTable entry for a 'v', and
// for each 'n' in turn the slot its value is found in (run.values, see
// core/steps.h), read by the handler with number().
struct Operands {
    int16_t variable;  // -1 for a command of no variable
    int16_t slots[2];  // slot 0 for a number the command has not
};

using CommandHandler = void (*)(Run& run, const Operands& operands);

struct CommandEntry {
    char name[NameCapacity];  // capital letters, NUL-padded; empty for the terminator
    CommandHandler handler;   // nullptr for the terminator
    // What follows the name, read by the executor before the handler runs,
    // one letter an operand: 'v' a variable's name, 'n' a number or a
    // variable's value. A 'v' comes first when there is one.
    const char* operands;
    // For a 'v': the message when the variable is not found, with a %s for
    // the name; nullptr when the command creates the variable instead.
    const char* missing_variable;
    // The run stops after the handler until its driver answers (WAIT).
    bool waits;
    // What the command makes of its variable and its number, when it is one
    // of the operations the executor may work out itself (core/arithmetic.h).
    Arithmetic arithmetic;
};

// The rows are numbered from 0 in their order, and a run's command_index is
// such a number: 0 before any name has been looked up, the terminator's
// after a name that is no command. Lookups are remembered in bytes.
constexpr int MaxCommands = 255;

}  // namespace kospel
