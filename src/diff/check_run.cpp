// The output of a checked run: the drawing output and, when wanted, the trace
// output, fed the same events, and a count of them that stops the run.
#include "diff/check_run.h"

#include "core/fatal_error.h"
#include "core/output.h"
#include "draw/display.h"
#include "draw/draw_output.h"
#include "draw/screen.h"
#include "trace/text_sink.h"
#include "trace/trace_output.h"

namespace kospel {

namespace {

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
    CheckOutput(DrawOutput& draw, TraceOutput* trace, uint64_t max_steps)
        : draw_(draw), trace_(trace), max_steps_(max_steps) {}

    bool set_up_display() override { return draw_.set_up_display() && (trace_ == nullptr || trace_->set_up_display()); }

    void restore_display() override {
        draw_.restore_display();
        if (trace_ != nullptr) trace_->restore_display();
    }

    void report(const Event& event) override {
        if (steps_ == max_steps_ && max_steps_ != 0) {
            step_limit_ = true;
            fatal_error(StepLimitMessage);
        }
        ++steps_;
        draw_.report(event);
        if (trace_ != nullptr) trace_->report(event);
    }

    // The reports of the maths functions go to neither output: kospeltr
    // writes them apart from its trace, and the picture has no place for them.
    void report_maths(MathsReport) override {}

    void wait_for_key() override {
        draw_.wait_for_key();
        if (trace_ != nullptr) trace_->wait_for_key();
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

private:
    DrawOutput& draw_;
    TraceOutput* trace_;
    uint64_t max_steps_;
    uint64_t steps_ = 0;
    bool step_limit_ = false;
};

}  // namespace

CheckedRun check_run(const unsigned char* bytes, std::size_t size, Screen& screen, TextSink* trace, uint16_t seed,
                     uint64_t max_steps) {
    HeadlessDisplay display;
    DrawOutput draw(screen, display);
    NoSink no_sink;
    TraceOutput trace_output(trace != nullptr ? *trace : no_sink, nullptr);
    CheckOutput output(draw, trace != nullptr ? &trace_output : nullptr, max_steps);
    RunOptions options;
    options.fixed_seed = true;
    options.seed = seed;
    const RunEnd end = run_source_text(bytes, size, output, options);
    const int64_t offset = end.status != 0 && !output.step_limit() ? source_offset_of(end.where.start) : -1;
    return CheckedRun{end, output.step_limit(), output.steps(), offset};
}

}  // namespace kospel
