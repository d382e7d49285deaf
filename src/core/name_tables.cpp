// Name comparison and the lookups in the command, variable and subroutine
// tables. Linear scans in table order: the order decides which entry wins.
#include "core/name_tables.h"

#include <cstdint>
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

namespace {

// The CommandTable's rows chained by the folded first letter of their names,
// in table order: every name token is looked up, and this way only the names
// that can match are compared. Built before main from the constant table.
struct FirstLetterChains {
    int8_t first[256];              // first row for each folded first byte
    int8_t next[CommandCount + 1];  // next row with the same first letter
    FirstLetterChains() {
        for (int8_t& row : first) row = CommandCount;
        for (int row = CommandCount - 1; row >= 0; --row) {
            const unsigned char letter = fold(static_cast<unsigned char>(CommandTable[row].name[0]));
            next[row] = first[letter];
            first[letter] = static_cast<int8_t>(row);
        }
        next[CommandCount] = CommandCount;
    }
};

const FirstLetterChains Chains;

static_assert(CommandCount + 1 < 256 && MaxVariables < 256, "lookups are remembered in bytes");

}  // namespace

bool find_command() {
    uint8_t& known = State.CommandAt[State.token_start];
    if (known == 0) {
        int index = Chains.first[fold(static_cast<unsigned char>(State.TokenBuffer[0]))];
        while (index != CommandCount && !names_equal(CommandTable[index].name, State.TokenBuffer))
            index = Chains.next[index];
        known = static_cast<uint8_t>(index + 1);
    }
    State.command_index = static_cast<int16_t>(known - 1);
    return State.command_index != CommandCount;
}

bool find_variable() {
    uint8_t& known = State.VariableAt[State.token_start];
    if (known != 0) {
        State.variable_index = static_cast<int16_t>(known - 1);
        return true;
    }
    for (int index = 0; index < State.variable_count; ++index) {
        if (names_equal(State.VariableTable[index].name, State.TokenBuffer)) {
            State.variable_index = static_cast<int16_t>(index);
            known = static_cast<uint8_t>(index + 1);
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
