// The output of a checked run: the drawing output and, when wanted, the trace
// output, fed the same events, and a count of them that stops the run; and
// the run driven from WAIT to WAIT, each WAIT's scene handed on.
#include "diff/check_run.h"

#include <ctime>
#include <memory>
#include <utility>

#include "core/fan_output.h"
#include "core/fatal_error.h"
#include "diff/scene.h"
#include "diff/trace_compare.h"
#include "draw/display.h"
#include "draw/draw_output.h"
#include "draw/screen.h"
#include "trace/text_sink.h"
#include "trace/trace_output.h"

namespace kospel {

namespace {

// The processor's clock is read once in this many steps: often enough to stop
// within a millisecond or so, rarely enough to cost nothing.
constexpr uint64_t ClockInterval = 1024;

double processor_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class CheckOutput : public FanOutput {
public:
    CheckOutput(DrawOutput& draw, Screen& screen, PaintRecorder& recorder, TraceOutput* trace, const CheckHooks& hooks,
                const RunLimits& limits)
        : FanOutput{&draw, trace},
          screen_(screen),
          recorder_(recorder),
          hooks_(hooks),
          limits_(limits),
          started_(processor_seconds()) {
        // Every event is a step, whether or not an output takes it; the
        // trace's differences are placed in the program by the events'
        // places.
        take_only(EveryKind);
        take_places(hooks.comparer != nullptr);
    }

    bool open_display() override {
        recorder_.reset();
        return FanOutput::open_display();
    }

    void take(const Event& event) override {
        if (steps_ == limits_.max_steps && limits_.max_steps != 0) {
            step_limit_ = true;
            fatal_error_in_output(StepLimitMessage);
        }
        if (steps_ % ClockInterval == ClockInterval - 1 && limits_.cpu_seconds > 0 &&
            processor_seconds() - started_ > limits_.cpu_seconds) {
            time_limit_ = true;
            fatal_error_in_output(TimeLimitMessage);
        }
        ++steps_;
        FanOutput::take(event);
        recorder_.record(event, screen_.colour());
        if (hooks_.comparer != nullptr && trace_index_ == -1) watch_trace(event);
    }

    // The reports of the maths functions go to neither output: kospeltr
    // writes them apart from its trace, and the picture has no place for them.
    void report_maths(MathsReport) override {}

    uint64_t steps() const { return steps_; }
    bool step_limit() const { return step_limit_; }
    bool time_limit() const { return time_limit_; }
    // The loaded index of the event whose trace line first differs; -1 for none.
    int trace_index() const { return trace_index_; }

private:
    // A line is known to differ only once it has ended, which may be at the
    // line break that begins the next event's line: the event before is then
    // the one at fault.
    void watch_trace(const Event& event) {
        const TraceComparer& comparer = *hooks_.comparer;
        if (comparer.differs()) {
            trace_index_ = comparer.line() <= previous_line_ ? previous_index_ : event.where.start;
            return;
        }
        previous_line_ = comparer.line();
        previous_index_ = event.where.start;
    }

    Screen& screen_;
    PaintRecorder& recorder_;
    const CheckHooks& hooks_;
    RunLimits limits_;
    double started_;
    uint64_t steps_ = 0;
    bool step_limit_ = false;
    bool time_limit_ = false;
    int trace_index_ = -1;
    int64_t previous_line_ = 0;  // the trace's line being read after the event before
    int previous_index_ = -1;    // that event's place
};

}  // namespace

CheckedRun check_run(const unsigned char* bytes, std::size_t size, Screen& screen, PaintRecorder& recorder,
                     const CheckHooks& hooks, uint16_t seed, const RunLimits& limits) {
    HeadlessDisplay display;
    DrawOutput draw(screen, display);
    std::unique_ptr<TraceOutput> trace_output;
    // A comparer is told each event's line as it comes, so that it can tell
    // which event wrote the first that differs.
    if (hooks.trace != nullptr)
        trace_output = std::make_unique<TraceOutput>(
            *hooks.trace, hooks.comparer != nullptr ? Delivery::EachLine : Delivery::Buffered);
    CheckOutput output(draw, screen, recorder, trace_output.get(), hooks, limits);
    RunOptions options;
    options.fixed_seed = true;
    options.seed = seed;
    const auto run = make_run(output);
    start_run(*run, memory_source(bytes, size), options);
    while (resume(*run, AllSteps) == Stop::Waiting) {
        // The trace up to the WAIT is delivered before the run stops there.
        if (hooks.watcher != nullptr) hooks.watcher->wait_scene(screen, recorder);
    }
    RunEnd end = end_run(*run);
    const bool limited = output.step_limit() || output.time_limit();
    const int64_t offset = end.status != 0 && !limited ? source_offset_of(*run, end.where.start) : -1;
    const int64_t trace_offset = output.trace_index() >= 0 ? source_offset_of(*run, output.trace_index()) : -1;
    std::string message = end.message != nullptr ? end.message : "";
    end.message = nullptr;
    const LoadedView text = loaded_text(*run);
    std::string loaded = text.length > 0 ? std::string(text.text, static_cast<std::size_t>(text.length)) : "";
    return CheckedRun{
        end,    std::move(message), std::move(loaded), output.step_limit(), output.time_limit(), output.steps(),
        offset, trace_offset};
}

}  // namespace kospel
