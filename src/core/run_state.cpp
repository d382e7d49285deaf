// The one RunState of the process.
#include "core/run_state.h"

#include <cstring>

RunState State;

void reset_run_state(Output& output) {
    std::memset(&State, 0, sizeof State);
    State.output = &output;
    State.drawing_colour = 15;
}
