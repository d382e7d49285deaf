// Forwarding a run's calls to the trace and to the drawing.
#include "page_output.h"

namespace kospel {

bool PageOutput::set_up_display() {
    const bool traced = trace_.set_up_display();
    return draw_.set_up_display() && traced;
}

void PageOutput::restore_display() {
    trace_.restore_display();
    draw_.restore_display();
}

void PageOutput::report(const Event& event) {
    display_.before_event(screen_);
    display_.mark_event(event);
    trace_.report(event);
    draw_.report(event);
}

void PageOutput::report_maths(MathsReport report) { trace_.report_maths(report); }

void PageOutput::wait_for_key() {
    // The trace's wait only delivers the waiting line; the key is the display's.
    trace_.wait_for_key();
    draw_.wait_for_key();
}

void PageOutput::finish_run() {
    trace_.finish_run();
    draw_.finish_run();
}

void PageOutput::close_output() {
    trace_.close_output();
    draw_.close_output();
}

}  // namespace kospel
