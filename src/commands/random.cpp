// The generator; its state lives in the RunState.
#include "commands/random.h"

#include "core/run_state.h"

namespace kospel {

void seed_random(uint16_t seed) { State.random_state = seed; }

int next_random() {
    State.random_state = State.random_state * 214013u + 2531011u;
    return static_cast<int>((State.random_state >> 16) & 0x7FFFu);
}

}  // namespace kospel
