// Pacing the page's frames.
#include "page_display.h"

#include <cstdint>

#include "draw/screen.h"

namespace kospel {

namespace {

// The page's screen refreshes at about 60 frames a second; more frames than
// that would only be dropped.
constexpr double FrameInterval = 1000.0 / 60.0;

// The clock is read once in so many events at full speed: often enough for
// the frame rate, rarely enough to cost nothing beside the events.
constexpr int EventsBetweenClockReadings = 64;

}  // namespace

bool PageDisplay::open() {
    mark_ = {-1, -1, -1};
    turtle_ = TurtleState{320, 240, 0, 1};
    pending_ = false;
    last_frame_ = bridge_now();
    events_unseen_ = 0;
    return true;
}

void PageDisplay::present(const Screen& screen, FrameMark mark) {
    // The trace so far goes with the picture: the lines the trace's output
    // holds back in its room, then the buffer.
    trace_.close_output();
    uint8_t palette[ScreenColours * 3];
    for (int i = 0; i < ScreenColours; ++i) {
        const Rgb rgb = screen.palette_rgb(i);
        palette[3 * i] = rgb.red;
        palette[3 * i + 1] = rgb.green;
        palette[3 * i + 2] = rgb.blue;
    }
    const TurtleState& t = turtle_;
    bridge_present(screen.pixels(), palette, t.x, t.y, t.heading, t.pen_down, mark);
    last_frame_ = bridge_now();
}

bool PageDisplay::update(const Screen& screen) {
    if (EventDelay > 0) return true;
    if (++events_unseen_ < EventsBetweenClockReadings) return true;
    events_unseen_ = 0;
    if (bridge_now() - last_frame_ < FrameInterval) return true;
    present(screen, mark_);
    // Lets the page's messages in: a change of speed, keys.
    bridge_pause(0);
    return true;
}

void PageDisplay::before_event(const Screen& screen) {
    const int delay = EventDelay;
    if (delay == 0 || !pending_) return;
    pending_ = false;
    present(screen, mark_);
    bridge_pause(delay);
}

void PageDisplay::mark_event(const Event& event) {
    mark_ = {event.where.start, event.where.end, static_cast<int>(event.kind)};
    turtle_ = event.turtle;
    pending_ = true;
}

bool PageDisplay::wait_for_key(const Screen& screen) {
    present(screen, mark_);
    bridge_wait_for_key();
    // The wait was the pause of this event.
    pending_ = false;
    return true;
}

bool PageDisplay::finish(const Screen& screen) {
    present(screen, {-1, -1, -1});
    return true;
}

}  // namespace kospel
