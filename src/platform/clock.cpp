// The calendar clock.
#include "platform/clock.h"

#include <ctime>

namespace kospel {

int64_t clock_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace kospel
