// The Output of the page: every event goes both to the trace, handed to the
// page's script, and to the drawing on a Screen, so that one run gives the
// picture and the trace at once; and the latest event's place and turtle are
// kept, for the frame that shows it.
#pragma once

#include <cstdint>

#include "core/fan_output.h"
#include "draw/display.h"
#include "draw/draw_output.h"
#include "draw/screen.h"
#include "page_bridge.h"
#include "trace/text_sink.h"
#include "trace/trace_output.h"

namespace kospel {

// The trace's lines go to the page's script as they are delivered.
class PageTraceSink : public TextSink {
public:
    bool write(const char* text, std::size_t length) override {
        bridge_trace(text, length);
        return true;
    }
};

class PageOutput : public FanOutput {
public:
    PageOutput(TraceOutput& trace, DrawOutput& draw) : FanOutput{&trace, &draw} { take_places(true); }

    void take(const Event& event) override {
        mark_ = FrameMark{event.where.start, event.where.end};
        turtle_ = event.turtle;
        ++events_;
        FanOutput::take(event);
    }

    // A new run: no event yet.
    void forget() {
        mark_ = FrameMark{-1, -1};
        turtle_ = TurtleState{320, 240, 0, 1};
        events_ = 0;
    }

    FrameMark mark() const { return mark_; }
    const TurtleState& turtle() const { return turtle_; }
    uint64_t events() const { return events_; }

private:
    FrameMark mark_ = {-1, -1};              // the latest event's place
    TurtleState turtle_ = {320, 240, 0, 1};  // the turtle after it
    uint64_t events_ = 0;                    // events taken in the run
};

}  // namespace kospel
