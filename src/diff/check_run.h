// One run of a program as kospeldiff makes it: headless, on the drawing
// screen, WAIT going on at once, RAND from the given seed, with a limit of
// steps, and its trace (when it is compared) handed to a text sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/run_sequence.h"

namespace kospel {

class Screen;
class TextSink;

// The message that stops a run at its step limit. A step is one event: one
// line of the trace, a command's work or a turn of a loop.
constexpr const char* StepLimitMessage = "Step limit reached";

struct CheckedRun {
    RunEnd end;           // its message is nullptr: the run it pointed into is gone
    std::string message;  // the error's message, when status is 1
    bool step_limit;      // the run was stopped by its step limit
    uint64_t steps;       // events reported
    int64_t offset;       // the error's byte offset in the text; -1 when it has none
};

// Runs the program text. trace is nullptr when no trace is wanted; the
// picture stays on screen afterwards. max_steps 0 sets no limit.
CheckedRun check_run(const unsigned char* bytes, std::size_t size, Screen& screen, TextSink* trace, uint16_t seed,
                     uint64_t max_steps);

}  // namespace kospel
