// The output of kospeltr: every event becomes its trace line, and nothing is
// drawn. The display set-up always succeeds, since no display is needed.
#pragma once

#include <cstddef>

#include "core/output.h"
#include "trace/text_sink.h"
#include "trace/trace_line.h"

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
    // Hands the lines written into the sink's room over to it; false when
    // the sink has failed.
    bool hand_over();

    // The line of an event that finds no room left for it; kept out of
    // report, so that a line written into room already given costs no
    // more than the line.
    [[gnu::noinline]] void report_in_new_room(const Event& event);

    TextSink& sink_;
    Keyboard* keyboard_;  // nullptr: WAIT goes on at once
    // Lines go straight into the room of a sink that holds them back, many
    // to one room: from room_ to next_ they are written but not yet handed
    // over, and end_ is where the room ends. All nullptr when there is none.
    char* room_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace kospel
