// The output of kospeltr: every event becomes its trace line, and nothing is
// drawn. Lines are gathered in a buffer of the output's own and given to the
// sink a buffer at a time, or each as it comes where someone watches them (a
// terminal).
#pragma once

#include <cstddef>

#include "core/output.h"
#include "trace/text_sink.h"
#include "trace/trace_line.h"

namespace kospel {

enum class Delivery { Buffered, EachLine };

class TraceOutput : public Output {
public:
    TraceOutput(TextSink& sink, Delivery delivery) : sink_(sink), each_line_(delivery == Delivery::EachLine) {}

    void take(const Event& event) override {
        if (used_ > Capacity - TraceLineCapacity) deliver();
        used_ += format_trace_line(event, buffer_ + used_);
        if (each_line_) deliver();
    }

    // Gives the sink the lines held; a failed delivery ends the run with
    // "Error writing the trace".
    void flush() override;

private:
    static constexpr std::size_t Capacity = 1 << 16;

    void deliver();

    TextSink& sink_;
    bool each_line_;
    std::size_t used_ = 0;  // bytes held in buffer_
    char buffer_[Capacity];
};

}  // namespace kospel
