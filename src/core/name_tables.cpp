// Name comparison and the lookups in the command, variable and subroutine
// tables. Linear scans in table order: the order decides which entry wins.
#include "core/name_tables.h"

#include <cstring>

#include "commands/command_table.h"
#include "core/run_state.h"
#include "frame/fatal_error.h"

namespace {

constexpr unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

bool names_equal(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = fold(static_cast<unsigned char>(*a));
        unsigned char cb = fold(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

bool find_command() {
    // Every name token is looked up here, so entries whose first letter
    // differs are passed over before the full comparison.
    const unsigned char first = fold(static_cast<unsigned char>(State.TokenBuffer[0]));
    int index = 0;
    for (; CommandTable[index].name[0] != '\0'; ++index) {
        const char* name = CommandTable[index].name;
        if (fold(static_cast<unsigned char>(name[0])) == first && names_equal(name, State.TokenBuffer)) break;
    }
    State.command_index = static_cast<int16_t>(index);
    return CommandTable[index].name[0] != '\0';
}

bool find_variable() {
    for (int index = 0; index < State.variable_count; ++index) {
        if (names_equal(State.VariableTable[index].name, State.TokenBuffer)) {
            State.variable_index = static_cast<int16_t>(index);
            return true;
        }
    }
    State.variable_index = State.variable_count;
    return false;
}

void create_variable() {
    if (State.variable_count == MaxVariables) fatal_error("Too many variables");
    VariableEntry& entry = State.VariableTable[State.variable_count];
    std::memcpy(entry.name, State.TokenBuffer, sizeof entry.name);
    State.variable_index = State.variable_count;
    ++State.variable_count;
}

bool find_subroutine() {
    for (int index = 0; index < State.subroutine_count; ++index) {
        if (names_equal(State.SubroutineTable[index].name, State.TokenBuffer)) {
            State.subroutine_index = static_cast<int16_t>(index);
            return true;
        }
    }
    return false;
}
