// The calendar clock, read once per run to seed the random generator.
#pragma once

#include <cstdint>

namespace kospel {

// Seconds of calendar time.
int64_t clock_seconds();

}  // namespace kospel
