// A run's state at one moment, kept apart from the run: everything a run
// changes while it goes on, and nothing it only loads (the text, the
// subroutines, the commands) or works out again when it needs it (its
// decoded steps, the sines of its headings). A run is deterministic once its
// text and its seed are given, so a snapshot put back into a run of the same
// loaded text goes on exactly as the run it was taken from went on: a driver
// reaches any step again by replaying from the nearest snapshot before it.
// What was drawn is not here: an output keeps its own state (a screen).
#pragma once

#include <cstdint>

#include "core/limits.h"
#include "core/run.h"

namespace kospel {

struct RunSnapshot {
    uint64_t steps_taken;    // the step it was taken after
    Reading reading;         // where the reader stood
    int16_t command_index;   // the last lookup's row
    uint64_t tokens_left;    // the token budget left
    int16_t variable_count;  // variables created so far
    int16_t call_depth;      // calls open
    uint64_t loop_count;     // loop headers evaluated, as the run counts them
    TurtleState turtle;      // the pen
    Value drawing_colour;    // the last FG remainder
    uint32_t random_state;   // RAND's generator
    bool waiting;            // stopped at a WAIT not answered yet
    char TokenBuffer[TokenCapacity];
    int16_t CallStack[MaxCallDepth];
    Value values[MaxVariables];                      // the values of the first variable_count
    char VariableNames[MaxVariables][NameCapacity];  // the names of the first variable_count
};

// Takes the state of a run that has not ended (a run that has ended goes no
// further, so there is nothing to go back to in it).
void take_snapshot(const Run& run, RunSnapshot& snapshot);

// Puts a run back to the moment of the snapshot. The run must hold the text
// the snapshot's run held, loaded and prescanned (start_run with the same
// source); it may be the very run the snapshot came from, at any step, or
// another. The run has not ended afterwards, whatever it had done.
void restore_snapshot(Run& run, const RunSnapshot& snapshot);

}  // namespace kospel
