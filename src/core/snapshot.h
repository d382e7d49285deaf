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

// The state (core/run.h), and the values of the variables, which the run
// keeps among its operands' values so that an operand is read in one way.
struct RunSnapshot : RunState {
    Value values[MaxVariables];  // the values of the first variable_count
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
