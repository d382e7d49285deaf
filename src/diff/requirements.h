// How a program is written, as an exercise may ask: with a subroutine, a
// loop, a conditional, or some commands and not others. Read from the text
// the interpreter loaded (comments gone), token by token as the language
// separates them.
#pragma once

#include <cstdint>
#include <string>

#include "core/command_entry.h"

namespace kospel {

// What a program's text holds: features as bits, and the commands it names
// as bits of their rows in the command table.
enum Feature : uint32_t {
    SubroutineFeature = 1,   // a subroutine defined and called
    LoopFeature = 2,         // a while loop
    ConditionalFeature = 4,  // a conditional
};

struct Uses {
    uint32_t features;
    uint32_t commands;
};

struct Rules {
    Uses required;
    Uses forbidden;
    bool any() const { return (required.features | required.commands | forbidden.features | forbidden.commands) != 0; }
};

// A command's bit is its row's: the first 32 rows have one.
constexpr int CommandBits = 32;

// What the text uses. A command counts where its name stands as a token of
// its own in any case, its operands passed over so that a variable named
// like a command does not count; a subroutine counts when one defined is
// called anywhere but in its own name's place.
Uses uses_of(const char* text, int length, const CommandEntry* rows);

// Takes a rule's word: subroutine, loop, conditional (each in any case, and
// also in the plural), or a command's name in any case. False for another.
bool add_rule(const std::string& word, const CommandEntry* rows, Uses& into);

// The names of what the bits stand for, joined by ", ": "a loop, GOTO".
std::string uses_text(const Uses& uses, const CommandEntry* rows);

}  // namespace kospel
