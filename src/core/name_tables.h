// The three name tables' lookups. Each compares the TokenBuffer with the
// entries, ignoring the case of A to Z only, and leaves the index of the
// entry in the RunState for the caller. Where two entries could match, the
// first in table order wins.
#pragma once

#include "core/command_entry.h"

namespace kospel {

// Equal length and equal characters once A-Z are folded to a-z.
bool names_equal(const char* a, const char* b);

// Prepares the lookups in these command rows; called when a run starts.
void index_commands(const CommandEntry* commands);

// On true, the command row at command_index is the command; on false
// command_index is the terminator entry, whose name is empty.
bool find_command();

// The command row at command_index.
const CommandEntry& found_command();

// On true, VariableTable[variable_index] is the variable; on false
// variable_index is variable_count.
bool find_variable();

// Adds the TokenBuffer as a new variable holding 0 and makes it current; stops
// the run with "Too many variables" when the table is full.
void create_variable();

// On true, SubroutineTable[subroutine_index] is the subroutine.
bool find_subroutine();

}  // namespace kospel
