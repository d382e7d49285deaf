// An event's trace line: one writer a kind, made while compiling from the
// kind's format in the list of events, so a line is written without reading
// its format or choosing its kind in a switch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/events.h"

namespace kospel {

// Room a line may need: its longest text, and the padding that a piece of
// constant text copied as a whole block may write past the line's end.
constexpr std::size_t TraceLineCapacity = 512;

// Writes the event's line at out, which must have TraceLineCapacity
// characters of room, and moves out to just behind the line. Taking out by
// reference lets a caller keep its place in a member and hand over to the
// writer without a call that returns to it.
using TraceLineWriter = void (*)(const Event& event, char*& out);

// Indexed by the kind's value; every value a kind's byte can hold has an
// entry, those beyond the last kind writing nothing, so no kind reads past it.
extern const std::array<TraceLineWriter, 256> TraceLineWriters;

inline void write_trace_line(const Event& event, char*& out) {
    TraceLineWriters[static_cast<uint8_t>(event.kind)](event, out);
}

// The line written into out, which must hold TraceLineCapacity characters;
// returns its length.
inline std::size_t format_trace_line(const Event& event, char* out) {
    char* end = out;
    write_trace_line(event, end);
    return static_cast<std::size_t>(end - out);
}

}  // namespace kospel
