// How a turn of a run driven with breakpoints (the page's) stops: the run's
// own stops, in their order and with their numbers, and a breakpoint. The
// page's worker knows the numbers by name from kospel_tables.
#pragma once

#include "core/run.h"

namespace kospel {

#define KOSPEL_PAGE_STOPS(STOP) KOSPEL_STOPS(STOP) STOP(AtBreakpoint, "atBreakpoint")

enum class PageStop : int {
#define KOSPEL_PAGE_STOP_ENUM(stop, name) stop,
    KOSPEL_PAGE_STOPS(KOSPEL_PAGE_STOP_ENUM)
#undef KOSPEL_PAGE_STOP_ENUM
};

inline constexpr const char* PageStopNames[] = {
#define KOSPEL_PAGE_STOP_NAME(stop, name) name,
    KOSPEL_PAGE_STOPS(KOSPEL_PAGE_STOP_NAME)
#undef KOSPEL_PAGE_STOP_NAME
};

// A run's own stop as the page's: the same number.
constexpr PageStop page_stop(Stop stop) { return static_cast<PageStop>(stop); }

}  // namespace kospel
