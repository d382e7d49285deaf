// The output of kospeltr: every event becomes its trace line, and nothing is
// drawn. The display set-up always succeeds, since no display is needed.
#pragma once

#include <cstddef>

#include "core/output.h"
#include "trace/text_sink.h"

namespace kospel {

class Keyboard;

class TraceOutput : public Output {
public:
    TraceOutput(TextSink& sink, Keyboard* keyboard) : sink_(sink), keyboard_(keyboard) {}

    bool set_up_display() override { return true; }
    void restore_display() override {}
    void report(const Event& event) override;
    void report_maths(MathsReport report) override;
    void wait_for_key() override;
    void finish_run() override {}
    void close_output() override;

private:
    TextSink& sink_;
    Keyboard* keyboard_;  // nullptr: WAIT goes on at once
};

// Formats one event's trace line into out, which must hold TraceLineCapacity
// characters; returns the length.
constexpr std::size_t TraceLineCapacity = 512;
std::size_t format_trace_line(const Event& event, char* out);

}  // namespace kospel
