// The pseudo-random generator of RAND: a 32-bit linear congruential state,
// kept in the run.
#pragma once

#include <cstdint>

#include "core/run.h"

namespace kospel {

// The state becomes the seed's 16 bits extended with zeros.
void seed_random(Run& run, uint16_t seed);

// Advances the state and returns its bits 16 to 30: 0 to 32767.
int next_random(Run& run);

}  // namespace kospel
