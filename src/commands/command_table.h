// The CommandTable: the 25 command names in their fixed order, each with its
// handler, then an empty terminator entry that ends every lookup.
#pragma once

#include "core/limits.h"

using CommandHandler = void (*)();

struct CommandEntry {
    char name[NameCapacity];  // capital letters, NUL-padded; empty for the terminator
    CommandHandler handler;   // reads its own operands; nullptr for the terminator
};

constexpr int CommandCount = 25;

// Row numbers are command_index values: 0 is TURN, the index quoted before any
// name has been looked up, and CommandCount the terminator.
extern const CommandEntry CommandTable[CommandCount + 1];
