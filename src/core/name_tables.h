// The three name tables' lookups. Each compares the TokenBuffer with the
// entries in table order, ignoring the case of A to Z only, and leaves the
// index of the entry in the RunState for the caller.
#pragma once

// Equal length and equal characters once A-Z are folded to a-z.
bool names_equal(const char* a, const char* b);

// On true, CommandTable[command_index] is the command; on false command_index
// is the terminator entry, whose name is empty.
bool find_command();

// On true, VariableTable[variable_index] is the variable; on false
// variable_index is variable_count.
bool find_variable();

// Adds the TokenBuffer as a new variable holding 0 and makes it current; stops
// the run with "Too many variables" when the table is full.
void create_variable();

// On true, SubroutineTable[subroutine_index] is the subroutine.
bool find_subroutine();
