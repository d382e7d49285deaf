// prescan_subroutines: records the definitions at the head of the text in the
// program being loaded, which is the run's (the run reads its text), and
// leaves position at the first token of the main program.
#pragma once

#include "core/run.h"

namespace kospel {

void prescan_subroutines(Run& run, LoadedProgram& program);

}  // namespace kospel
