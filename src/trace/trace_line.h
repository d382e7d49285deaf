// An event's trace line, as its kind's format in the list of events gives it.
#pragma once

#include <cstddef>

#include "core/events.h"

namespace kospel {

// Room a line may need: the longest format's text with its numbers and name
// (checked while compiling).
constexpr std::size_t TraceLineCapacity = 512;

// Writes the event's line into out, which must hold TraceLineCapacity
// characters, and returns its length. A kind that names no event gives none.
std::size_t format_trace_line(const Event& event, char* out);

}  // namespace kospel
