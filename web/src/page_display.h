// The Display of the page: hands frames to the page at its frame rate, or
// after every event with a pause between them when the page asks for a slow
// run, and waits for keys pressed on the page.
#pragma once

#include "core/events.h"
#include "core/output.h"
#include "draw/display.h"
#include "page_bridge.h"

namespace kospel {

class PageDisplay : public Display {
public:
    // The trace's output, whose lines held back go to the page with each frame.
    explicit PageDisplay(Output& trace) : trace_(trace) {}

    bool open() override;
    void close() override {}
    bool update(const Screen& screen) override;
    bool wait_for_key(const Screen& screen) override;
    bool finish(const Screen& screen) override;

    // Called before each event reaches the screen: in a slow run, shows what
    // the previous event did and pauses. The turtle and the position are
    // only complete then, once that event's command has finished.
    void before_event(const Screen& screen);
    // The event about to be drawn: the place it marks and the turtle after it.
    void mark_event(const Event& event);

    // Shows the screen now, with the trace written so far.
    void present(const Screen& screen, FrameMark mark);

private:
    Output& trace_;
    FrameMark mark_ = {-1, -1, -1};          // the latest event
    TurtleState turtle_ = {320, 240, 0, 1};  // the turtle after it
    bool pending_ = false;                   // the latest event has not been shown with a pause yet
    double last_frame_ = 0;                  // bridge_now() when the last frame was shown
    int events_unseen_ = 0;                  // events at full speed since the clock was read
};

}  // namespace kospel
