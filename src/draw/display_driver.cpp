// Driving a run for a display.
#include "draw/display_driver.h"

#include "draw/display.h"

namespace kospel {

// Alternates resume with one display call, chosen by why the run stopped, until either side ends
// the loop.
bool drive_display(Run& run, Display& display, const Screen& screen, uint64_t steps_between_turns) {
    for (;;) {
        switch (resume(run, steps_between_turns)) {
        case Stop::StepsSpent:
            if (!display.update(screen)) return true;
            break;
        case Stop::Waiting:
            if (!display.wait_for_key(screen)) return true;
            break;
        // Both return false, so the result alone cannot tell a failure from a normal end.
        case Stop::Finished:
        case Stop::Failed: return false;
        }
    }
}

}  // namespace kospel
