// The three name tables' lookups. Each compares the TokenBuffer with the
// entries, ignoring the case of A to Z only; where two entries could match,
// the first in table order wins.
#pragma once

#include "core/command_entry.h"
#include "core/run.h"

namespace kospel {

// Equal length and equal characters once A-Z are folded to a-z.
bool names_equal(const char* a, const char* b);

// Chains the run's command rows by their folded first letters; called when
// the run is made.
void index_commands(Run& run);

// Leaves command_index at the row of the command the TokenBuffer names and
// returns true; on false, command_index is the terminator's row, whose name
// is empty.
bool find_command(Run& run);

// The VariableTable entry the TokenBuffer names, or -1.
int find_variable(const Run& run);

// Adds the TokenBuffer as a new variable holding 0 and returns its entry;
// stops the run with "Too many variables" when the table is full.
int create_variable(Run& run);

// The SubroutineTable entry the TokenBuffer names, or -1.
int find_subroutine(const Run& run);

}  // namespace kospel
