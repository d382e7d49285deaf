// The pseudo-random generator of RAND: a 32-bit linear congruential state.
#pragma once

#include <cstdint>

namespace kospel {

// The state becomes the seed's 16 bits extended with zeros.
void seed_random(uint16_t seed);

// Advances the state and returns its bits 16 to 30: 0 to 32767.
int next_random();

}  // namespace kospel
