// The interpreter's state: one RunState for the process, fixed in size, put
// back to its start by reset_run_state so that many runs can share a process
// (tests, the fuzzer, the browser page). It holds the language's state only;
// where events go and what the core remembers about the text are its own
// business (core/run_links.h, core/text_memo.h).
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/command_entry.h"
#include "core/limits.h"
#include "core/values.h"

namespace kospel {

class Output;

struct VariableEntry {
    char name[NameCapacity];  // as written in the ASSIGN that created it
    Value value;              // 0 until its creator stores another
};

struct SubroutineEntry {
    char name[NameCapacity];  // as written in the definition
    int16_t start;            // index just behind the name in the definition
};

struct RunState {
    char MessageBuffer[MessageCapacity];  // a message quoting a name, formatted before fatal_error

    char SourceBuffer[SourceCapacity + TokenBlock];  // loaded text: comments out, white space runs reduced
    int16_t last_index;                              // index of the text's last character; -1 when empty
    int16_t position;                                // index of the next character to read
    char TokenBuffer[TokenCapacity];                 // the current token
    // A step writes the four fields from here at once, best as one aligned word.
    alignas(8) int16_t token_start;  // index of the current token's first character
    int16_t action_start;            // index of the first character of the action being run

    int16_t command_index;     // CommandTable entry of the last find_command
    int16_t variable_index;    // the current variable
    int16_t variable_count;    // VariableTable entries in use
    int16_t subroutine_index;  // entry of the last successful find_subroutine
    int16_t subroutine_count;  // SubroutineTable entries recorded by the prescan
    VariableEntry VariableTable[MaxVariables];
    SubroutineEntry SubroutineTable[MaxSubroutines];

    int16_t call_depth;               // calls active; next free CallStack slot
    int16_t CallStack[MaxCallDepth];  // return positions, just behind each call's name
    // Loop headers evaluated; stops at its maximum instead of wrapping, so a
    // long-running loop never looks like a "}" with no loop before it.
    uint32_t loop_count;
    int16_t skip_depth;  // ( ) nesting while a conditional is passed over

    TurtleState turtle;     // the pen
    Value drawing_colour;   // last FG remainder; 15 at the start
    uint32_t random_state;  // the generator's state, seeded from the clock
};

// reset_run_state puts the state back by filling it with zeros.
static_assert(std::is_trivially_copyable_v<RunState>);
// Every index into the text is an int16_t.
static_assert(SourceCapacity <= static_cast<std::size_t>(std::numeric_limits<int16_t>::max()));

extern RunState State;

// Back to the state of a new process, with events going to the given output
// and names looked up in the given command rows.
void reset_run_state(Output& output, const CommandRows& commands);

// The run has ended: lets go of its output and command rows.
void unlink_run();

// The SourceBuffer has just been filled with a new text of this many
// characters: ends it, starts reading at its beginning and forgets whatever
// was remembered about the text before.
void take_loaded_text(int length);

}  // namespace kospel
