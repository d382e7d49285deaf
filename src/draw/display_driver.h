// The driver of a run whose drawing a display shows (a window, or a test's
// display): between every few steps of the run the display has a turn, and at
// each WAIT it takes the key. The user may close the display at any of them.
#pragma once

#include <cstdint>

#include "core/run.h"

namespace kospel {

class Display;
class Screen;

// Runs the run until it has finished or failed, or the display's user closed
// it (true then); end_run then ends it either way.
bool drive_display(Run& run, Display& display, const Screen& screen, uint64_t steps_between_turns);

}  // namespace kospel
