// Private to the core: the two things a run is linked to, the output its
// events go to and the command rows its names are looked up in. Set by
// reset_run_state and cleared by unlink_run when the run has ended, so that
// nothing points at an output that may be gone; nothing outside the core
// reads them.
#pragma once

#include "core/command_entry.h"

namespace kospel {

class Output;

struct RunLinks {
    Output* output;                // where events, drawing and keys go
    const CommandEntry* commands;  // the CommandTable's rows
};

extern RunLinks Links;

}  // namespace kospel
