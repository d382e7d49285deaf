// The output of a checked run: the drawing output and, when wanted, the trace
// output, fed the same events, and a count of them that stops the run.
#include "diff/check_run.h"

#include <memory>
#include <utility>

#include "core/fan_output.h"
#include "core/fatal_error.h"
#include "draw/display.h"
#include "draw/draw_output.h"
#include "draw/screen.h"
#include "trace/text_sink.h"
#include "trace/trace_output.h"

namespace kospel {

namespace {

class CheckOutput : public FanOutput {
public:
    CheckOutput(DrawOutput& draw, TraceOutput* trace, uint64_t max_steps)
        : FanOutput{&draw, trace}, max_steps_(max_steps) {
        // Every event is a step, whether or not an output takes it.
        take_only(EveryKind);
    }

    void take(const Event& event) override {
        if (steps_ == max_steps_ && max_steps_ != 0) {
            step_limit_ = true;
            fatal_error_in_output(StepLimitMessage);
        }
        ++steps_;
        FanOutput::take(event);
    }

    // The reports of the maths functions go to neither output: kospeltr
    // writes them apart from its trace, and the picture has no place for them.
    void report_maths(MathsReport) override {}

    uint64_t steps() const { return steps_; }
    bool step_limit() const { return step_limit_; }

private:
    uint64_t max_steps_;
    uint64_t steps_ = 0;
    bool step_limit_ = false;
};

}  // namespace

CheckedRun check_run(const unsigned char* bytes, std::size_t size, Screen& screen, TextSink* trace, uint16_t seed,
                     uint64_t max_steps) {
    HeadlessDisplay display;
    DrawOutput draw(screen, display);
    std::unique_ptr<TraceOutput> trace_output;
    if (trace != nullptr) trace_output = std::make_unique<TraceOutput>(*trace, Delivery::Buffered);
    CheckOutput output(draw, trace_output.get(), max_steps);
    RunOptions options;
    options.fixed_seed = true;
    options.seed = seed;
    const auto run = make_run(output);
    start_run(*run, memory_source(bytes, size), options);
    RunEnd end = run_to_end(*run);
    const int64_t offset = end.status != 0 && !output.step_limit() ? source_offset_of(*run, end.where.start) : -1;
    std::string message = end.message != nullptr ? end.message : "";
    end.message = nullptr;
    return CheckedRun{end, std::move(message), output.step_limit(), output.steps(), offset};
}

}  // namespace kospel
