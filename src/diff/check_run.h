// One run of a program as kospeldiff makes it: headless, on the drawing
// screen, WAIT going on at once, RAND from the given seed, within a limit of
// steps and of processor time, with what each colour paints recorded and, at
// each WAIT, the scene handed to a watcher; its trace (when it is compared)
// goes to a text sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/run_sequence.h"

namespace kospel {

class PaintRecorder;
class Screen;
class TextSink;
class TraceComparer;

// The messages that stop a run at its limits. A step is one event: one
// command's work, a subroutine's start or end, a loop's turn, a WAIT's start
// or end, each one entry of the trace (which writes two lines for a CIRCLE
// or an ELLIPSE, three for an ARC).
constexpr const char* StepLimitMessage = "Step limit reached";
constexpr const char* TimeLimitMessage = "Time limit reached";

struct RunLimits {
    uint64_t max_steps;  // 0: none
    double cpu_seconds;  // processor time the run may take; 0: none
};

// Told of every WAIT: the screen and the recorder hold the scene it shows.
class SceneWatcher {
public:
    virtual ~SceneWatcher() = default;
    virtual void wait_scene(const Screen& screen, const PaintRecorder& recorder) = 0;
};

struct CheckedRun {
    RunEnd end;            // its message is nullptr: the run it pointed into is gone
    std::string message;   // the error's message, when status is 1
    std::string loaded;    // the text as the run loaded it: comments out, white space reduced
    bool step_limit;       // stopped by its step limit
    bool time_limit;       // stopped by its limit of processor time
    uint64_t steps;        // events reported
    int64_t offset;        // the error's byte offset in the text; -1 when it has none
    int64_t trace_offset;  // where the event lies whose trace line first differs; -1 for none
};

// What a run is given: a trace sink (nullptr for none; comparer, when set,
// is that sink and is asked after each event whether its trace differs
// yet), the watcher of WAITs (nullptr for none).
struct CheckHooks {
    TextSink* trace = nullptr;
    TraceComparer* comparer = nullptr;
    SceneWatcher* watcher = nullptr;
};

// Runs the program text; the picture stays on screen afterwards and what
// each colour painted in recorder.
CheckedRun check_run(const unsigned char* bytes, std::size_t size, Screen& screen, PaintRecorder& recorder,
                     const CheckHooks& hooks, uint16_t seed, const RunLimits& limits);

}  // namespace kospel
