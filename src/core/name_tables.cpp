// Name comparison and the lookups in the command, variable and subroutine
// tables. Only the first run of an action looks names up: a decoded step
// holds what its lookups found (core/steps.h).
#include "core/name_tables.h"

#include <cstdint>
#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"

namespace kospel {

namespace {

// Works on unsigned bytes so that the result, at most 255, can index first_row; a plain char might
// be negative.
constexpr unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

bool names_equal(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char ca = fold(static_cast<unsigned char>(*a));
        const unsigned char cb = fold(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        // Both names end here together; "get" against "getx" has already failed above, on the
        // terminator against 'x'.
        if (ca == '\0') return true;
    }
}

void index_commands(Run& run) {
    int count = 0;
    while (count < MaxCommands && run.commands[count].name[0] != '\0') ++count;
    run.command_count = count;
    // The terminator's row number doubles as the end mark of a chain, so the count must fit in a
    // uint8_t.
    const auto none = static_cast<uint8_t>(count);
    for (uint8_t& row : run.first_row) row = none;
    // Each row goes in at the head of its chain, so walking backward leaves the lowest first: if
    // rows 2 and 5 share a letter, the chain is 2, 5, none.
    for (int row = count - 1; row >= 0; --row) {
        const unsigned char letter = fold(static_cast<unsigned char>(run.commands[row].name[0]));
        run.next_row[row] = run.first_row[letter];
        run.first_row[letter] = static_cast<uint8_t>(row);
    }
    run.next_row[count] = none;
}

bool find_command(Run& run) {
    int row = run.first_row[fold(static_cast<unsigned char>(run.TokenBuffer[0]))];
    while (row != run.command_count && !names_equal(run.commands[row].name, run.TokenBuffer)) row = run.next_row[row];
    run.command_index = static_cast<int16_t>(row);
    return row != run.command_count;
}

int find_variable(const Run& run) {
    for (int entry = 0; entry < run.variable_count; ++entry)
        if (names_equal(run.VariableNames[entry], run.TokenBuffer)) return entry;
    return -1;
}

int create_variable(Run& run) {
    // No check for an existing name is made here; read_name calls this only after find_variable
    // has returned -1.
    if (run.variable_count == MaxVariables) fatal_error(run, Messages::TooManyVariables);
    const int entry = run.variable_count;
    std::memcpy(run.VariableNames[entry], run.TokenBuffer, NameCapacity);
    run.values[entry] = 0;
    ++run.variable_count;
    return entry;
}

// The prescan also uses this before adding an entry, so definitions differing only in case count
// as duplicates.
int find_subroutine(const Run& run) {
    for (int entry = 0; entry < run.program->subroutine_count; ++entry)
        if (names_equal(run.program->SubroutineTable[entry].name, run.TokenBuffer)) return entry;
    return -1;
}

}  // namespace kospel
