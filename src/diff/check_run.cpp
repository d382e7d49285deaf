// The output of a checked run: the drawing output and, when wanted, the trace
// output, fed the same events, and a count of them that stops the run.
#include "diff/check_run.h"

#include <ctime>

#include "core/fatal_error.h"
#include "core/output.h"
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

// Nobody watches: every key is there at once, and the picture stays on the
// screen when the run ends.
class HeadlessDisplay : public Display {
public:
    bool open() override { return true; }
    void close() override {}
    bool update(const Screen&) override { return true; }
    bool wait_for_key(const Screen&) override { return true; }
    bool finish(const Screen&) override { return true; }
};

// Stands in for the trace's sink when no trace is wanted; never written to.
class NoSink : public TextSink {
public:
    bool write_line(const char*, std::size_t) override { return true; }
};

class CheckOutput : public Output {
public:
    CheckOutput(DrawOutput& draw, Screen& screen, PaintRecorder& recorder, TraceOutput* trace, const CheckHooks& hooks,
                const RunLimits& limits)
        : draw_(draw),
          screen_(screen),
          recorder_(recorder),
          trace_(trace),
          hooks_(hooks),
          limits_(limits),
          started_(processor_seconds()) {}

    bool set_up_display() override {
        recorder_.reset();
        return draw_.set_up_display() && (trace_ == nullptr || trace_->set_up_display());
    }

    void restore_display() override {
        draw_.restore_display();
        if (trace_ != nullptr) trace_->restore_display();
    }

    void report(const Event& event) override {
        if (steps_ == limits_.max_steps && limits_.max_steps != 0) {
            step_limit_ = true;
            fatal_error(StepLimitMessage);
        }
        if (steps_ % ClockInterval == ClockInterval - 1 && limits_.cpu_seconds > 0 &&
            processor_seconds() - started_ > limits_.cpu_seconds) {
            time_limit_ = true;
            fatal_error(TimeLimitMessage);
        }
        ++steps_;
        draw_.report(event);
        recorder_.record(event, screen_.colour());
        if (trace_ != nullptr) {
            trace_->report(event);
            if (hooks_.comparer != nullptr && trace_offset_ == -1) watch_trace(event);
        }
    }

    // The reports of the maths functions go to neither output: kospeltr
    // writes them apart from its trace, and the picture has no place for them.
    void report_maths(MathsReport) override {}

    void wait_for_key() override {
        draw_.wait_for_key();
        if (trace_ != nullptr) trace_->wait_for_key();
        if (hooks_.watcher != nullptr) hooks_.watcher->wait_scene(screen_, recorder_);
    }

    void finish_run() override {
        draw_.finish_run();
        if (trace_ != nullptr) trace_->finish_run();
    }

    void close_output() override {
        draw_.close_output();
        if (trace_ != nullptr) trace_->close_output();
    }

    uint64_t steps() const { return steps_; }
    bool step_limit() const { return step_limit_; }
    bool time_limit() const { return time_limit_; }
    int64_t trace_offset() const { return trace_offset_ < -1 ? -1 : trace_offset_; }

private:
    // A line is known to differ only once it has ended, which may be at the
    // line break that begins the next event's line: the event before is then
    // the one at fault.
    void watch_trace(const Event& event) {
        const TraceComparer& comparer = *hooks_.comparer;
        const int64_t offset = source_offset_of(event.where.start);
        if (comparer.differs()) {
            const int64_t at = comparer.line() <= previous_line_ ? previous_offset_ : offset;
            trace_offset_ = at < 0 ? -2 : at;
            return;
        }
        previous_line_ = comparer.line();
        previous_offset_ = offset;
    }

    DrawOutput& draw_;
    Screen& screen_;
    PaintRecorder& recorder_;
    TraceOutput* trace_;
    const CheckHooks& hooks_;
    RunLimits limits_;
    double started_;
    uint64_t steps_ = 0;
    bool step_limit_ = false;
    bool time_limit_ = false;
    int64_t trace_offset_ = -1;     // -2: found, at an event without a place
    int64_t previous_line_ = 0;     // the trace's line being read after the event before
    int64_t previous_offset_ = -1;  // that event's place
};

}  // namespace

CheckedRun check_run(const unsigned char* bytes, std::size_t size, Screen& screen, PaintRecorder& recorder,
                     const CheckHooks& hooks, uint16_t seed, const RunLimits& limits) {
    HeadlessDisplay display;
    DrawOutput draw(screen, display);
    NoSink no_sink;
    TraceOutput trace_output(hooks.trace != nullptr ? *hooks.trace : no_sink, nullptr);
    CheckOutput output(draw, screen, recorder, hooks.trace != nullptr ? &trace_output : nullptr, hooks, limits);
    RunOptions options;
    options.fixed_seed = true;
    options.seed = seed;
    const RunEnd end = run_source_text(bytes, size, output, options);
    const bool limited = output.step_limit() || output.time_limit();
    const int64_t offset = end.status != 0 && !limited ? source_offset_of(end.where.start) : -1;
    return CheckedRun{end, output.step_limit(), output.time_limit(), output.steps(), offset, output.trace_offset()};
}

}  // namespace kospel
