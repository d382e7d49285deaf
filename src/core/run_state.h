// The interpreter's whole state: one RunState for the process, fixed in size,
// put back to its start by reset_run_state so that many runs can share a
// process (tests, the fuzzer, the browser page).
#pragma once

#include <cstdint>

#include "core/limits.h"
#include "core/values.h"
#include "platform/text_stream.h"

class Output;

struct NameEntry {
    char name[NameCapacity];  // NUL-terminated, as the creating token wrote it
};

struct VariableEntry {
    char name[NameCapacity];  // as written in the ASSIGN that created it
    Value value;              // 0 until its creator stores another
};

struct SubroutineEntry {
    char name[NameCapacity];  // as written in the definition
    int16_t start;            // index just behind the name in the definition
};

// Where the token read from some index lies: its first character and its
// length, 0 until it has been read once.
struct TokenSpan {
    int16_t start;
    uint8_t length;
};

struct TurtleState {
    Value x;         // column; 0 is the left edge, values off screen allowed
    Value y;         // row; 0 is the top edge, y grows downward
    Value heading;   // whole degrees, -359..359 after any TURN or POINT
    Value pen_down;  // 1: moves draw lines; 0: they draw nothing
};

struct RunState {
    Output* output;                  // where events, drawing and keys go
    TextStream source_file;          // the source while it is being loaded
    char MessageBuffer[MessageCapacity];  // a message quoting a name, formatted before fatal_error

    char SourceBuffer[SourceCapacity];  // loaded text: comments out, white space runs reduced
    int16_t last_index;              // index of the text's last character; -1 when empty
    int16_t position;                // index of the next character to read
    char TokenBuffer[TokenCapacity];  // the current token
    int16_t token_start;             // index of the current token's first character

    // What the lookups and the loops' backward searches found at each index,
    // plus 1; 0 until searched. The text never changes and the VariableTable
    // only grows, so a loop's tokens are looked up once, not at every turn.
    uint8_t CommandAt[SourceCapacity];   // find_command's entry
    uint8_t VariableAt[SourceCapacity];  // find_variable's entry, once found
    int16_t LoopHeaderAt[SourceCapacity];  // by the index behind a '}': its '{'
    TokenSpan TokenAt[SourceCapacity];     // by the index a read starts at: its token

    int16_t command_index;           // CommandTable entry of the last find_command
    int16_t variable_index;          // the current variable
    int16_t variable_count;          // VariableTable entries in use
    int16_t subroutine_index;        // entry of the last successful find_subroutine
    int16_t subroutine_count;        // SubroutineTable entries recorded by the prescan
    VariableEntry VariableTable[MaxVariables];
    SubroutineEntry SubroutineTable[MaxSubroutines];

    int16_t call_depth;              // calls active; next free CallStack slot
    int16_t CallStack[MaxCallDepth];  // return positions, just behind each call's name
    // Loop headers evaluated; stops at its maximum instead of wrapping, so a
    // long-running loop never looks like a "}" with no loop before it.
    uint32_t loop_count;
    int16_t skip_depth;              // ( ) nesting while a conditional is passed over

    TurtleState turtle;              // the pen
    Value drawing_colour;            // last FG remainder; 15 at the start
    uint32_t random_state;           // the generator's state, seeded from the clock

    // Tokens the run may still read; 0 means no limit. Set only by a harness
    // that must bound programs which loop forever or pass over long texts
    // again and again (a fuzzer, the page).
    uint64_t action_budget;
};

extern RunState State;

// Back to the state of a new process, with events going to the given output.
void reset_run_state(Output& output);

// The message of a run stopped by its action budget.
constexpr const char* ActionBudgetMessage = "Action limit reached";
