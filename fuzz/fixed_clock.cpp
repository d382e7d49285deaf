// The calendar clock of the fuzzing build: one fixed second, so that a run of
// RAND repeats exactly and every finding reproduces.
#include "platform/clock.h"

namespace kospel {

int64_t clock_seconds() { return 1234567890; }

}  // namespace kospel
