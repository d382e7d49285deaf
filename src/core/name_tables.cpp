// Name comparison and the lookups in the command, variable and subroutine
// tables. Answers found at an index of the text are remembered there (see
// core/text_memo.h).
#include "core/name_tables.h"

#include <cstdint>
#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/run_links.h"
#include "core/run_state.h"
#include "core/text_memo.h"

namespace kospel {

namespace {

constexpr unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The command rows chained by the folded first letter of their names, in
// table order: every name token is looked up, and this way only the names
// that can match are compared.
struct FirstLetterChains {
    uint8_t first[256];              // first row for each folded first byte
    uint8_t next[CommandCount + 1];  // next row with the same first letter
};

FirstLetterChains Chains;
static_assert(CommandCount + 1 < 256 && MaxVariables < 256 && MaxSubroutines < 256, "lookups are remembered in bytes");

int search_commands() {
    int index = Chains.first[fold(static_cast<unsigned char>(State.TokenBuffer[0]))];
    while (index != CommandCount && !names_equal(Links.commands[index].name, State.TokenBuffer))
        index = Chains.next[index];
    return index;
}

int search_variables() {
    for (int index = 0; index < State.variable_count; ++index)
        if (names_equal(State.VariableTable[index].name, State.TokenBuffer)) return index;
    return -1;
}

int search_subroutines() {
    for (int index = 0; index < State.subroutine_count; ++index)
        if (names_equal(State.SubroutineTable[index].name, State.TokenBuffer)) return index;
    return -1;
}

}  // namespace

bool names_equal(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = fold(static_cast<unsigned char>(*a));
        unsigned char cb = fold(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

void index_commands(const CommandEntry* commands) {
    for (uint8_t& row : Chains.first) row = CommandCount;
    for (int row = CommandCount - 1; row >= 0; --row) {
        const unsigned char letter = fold(static_cast<unsigned char>(commands[row].name[0]));
        Chains.next[row] = Chains.first[letter];
        Chains.first[letter] = static_cast<uint8_t>(row);
    }
    Chains.next[CommandCount] = CommandCount;
}

bool find_command() {
    uint8_t& known = Memo.CommandAt[State.token_start];
    if (known == 0) known = static_cast<uint8_t>(search_commands() + 1);
    KOSPEL_CHECK_MEMO(known == search_commands() + 1);
    State.command_index = static_cast<int16_t>(known - 1);
    return State.command_index != CommandCount;
}

const CommandEntry& found_command() { return Links.commands[State.command_index]; }

bool find_variable() {
    uint8_t& known = Memo.VariableAt[State.token_start];
    if (known != 0) {
        KOSPEL_CHECK_MEMO(known == search_variables() + 1);
        State.variable_index = static_cast<int16_t>(known - 1);
        return true;
    }
    const int index = search_variables();
    if (index >= 0) {
        State.variable_index = static_cast<int16_t>(index);
        known = static_cast<uint8_t>(index + 1);
        return true;
    }
    State.variable_index = State.variable_count;
    return false;
}

void create_variable() {
    if (State.variable_count == MaxVariables) fatal_error(Messages::TooManyVariables);
    VariableEntry& entry = State.VariableTable[State.variable_count];
    std::memcpy(entry.name, State.TokenBuffer, sizeof entry.name);
    State.variable_index = State.variable_count;
    ++State.variable_count;
}

bool find_subroutine() {
    uint8_t& known = Memo.SubroutineAt[State.token_start];
    if (known != 0) {
        KOSPEL_CHECK_MEMO(known == search_subroutines() + 1);
        State.subroutine_index = static_cast<int16_t>(known - 1);
        return true;
    }
    const int index = search_subroutines();
    if (index < 0) return false;
    State.subroutine_index = static_cast<int16_t>(index);
    known = static_cast<uint8_t>(index + 1);
    return true;
}

}  // namespace kospel
