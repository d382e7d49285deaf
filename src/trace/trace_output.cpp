// The trace output: lines written into the sink's room, many at a time.
#include "trace/trace_output.h"

#include <cstdio>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "trace/keyboard.h"

namespace kospel {

namespace {

// A trace that was not all written never ends with exit status 0.
[[noreturn]] void trace_lost() { fatal_error(Messages::TraceWriteFailed); }

}  // namespace

bool TraceOutput::hand_over() {
    const bool delivered = next_ == room_ || sink_.wrote_line(static_cast<std::size_t>(next_ - room_));
    room_ = next_ = end_ = nullptr;
    return delivered;
}

void TraceOutput::report(const Event& event) {
    if (static_cast<std::size_t>(end_ - next_) >= TraceLineCapacity) {
        write_trace_line(event, next_);
        return;
    }
    report_in_new_room(event);
}

void TraceOutput::report_in_new_room(const Event& event) {
    // The room is used up (or there was none): the sink takes the lines in
    // it and gives new room, flushing when it must, just as it would have
    // for a line given on its own.
    if (!hand_over()) trace_lost();
    bool delivered;
    if (char* place = sink_.room(TraceLineCapacity)) {
        const std::size_t length = format_trace_line(event, place);
        if (!sink_.delivers_lines() && sink_.room_left() >= TraceLineCapacity) {
            room_ = place;
            next_ = place + length;
            end_ = place + sink_.room_left();
            return;
        }
        delivered = sink_.wrote_line(length);
    } else {
        char line[TraceLineCapacity];
        delivered = sink_.write_line(line, format_trace_line(event, line));
    }
    if (!delivered) trace_lost();
}

void TraceOutput::report_maths(MathsReport report) { std::fputs(maths_report_text(report), stderr); }

void TraceOutput::wait_for_key() {
    // The waiting line must be seen before the wait, wherever it goes.
    if (!hand_over() || !sink_.flush()) trace_lost();
    if (keyboard_ != nullptr) keyboard_->wait_for_key();
}

void TraceOutput::close_output() {
    if (!hand_over() || !sink_.flush()) trace_lost();
}

}  // namespace kospel
