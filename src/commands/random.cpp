// The generator.
#include "commands/random.h"

namespace kospel {

void seed_random(Run& run, uint16_t seed) { run.random_state = seed; }

int next_random(Run& run) {
    // From seed 0 the state becomes 2531011, and the number returned is 38.
    run.random_state = run.random_state * 214013u + 2531011u;
    return static_cast<int>((run.random_state >> 16) & 0x7FFFu);
}

}  // namespace kospel
