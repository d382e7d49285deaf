// The outputs of the page's runs. The run the page shows draws on its screen
// through one of two: at full speed only the drawing events are made, as for
// kospelpng; when it is watched (slow, paused, a step at a time) every event
// is made and counted, so that a step can go on to the next event. The trace
// is no output of that run: runs are deterministic, so its lines are made
// when asked for, by replaying (page_session.h), in a run of their own.
#pragma once

#include <cstdint>

#include "core/output.h"
#include "draw/draw_output.h"
#include "draw/paint.h"
#include "draw/screen.h"
#include "trace/trace_output.h"

namespace kospel {

// Paints the drawing events on the screen; the maths reports go to the
// standard error stream, as kospeltr writes them, unless muted (while steps
// taken before are taken again).
class ScreenOutput : public Output {
public:
    ScreenOutput(Screen& screen, uint64_t kinds) : screen_(screen) { take_only(kinds); }

    bool open_display() override {
        DrawOutput::start_screen(screen_);
        return true;
    }
    void take(const Event& event) override {
        ++events_;
        if ((DrawingKinds & kind_bit(event.kind)) != 0) DrawOutput::paint_screen(screen_, event);
    }
    void report_maths(MathsReport report) override {
        if (!muted_) Output::report_maths(report);
    }

    void mute(bool muted) { muted_ = muted; }
    // Events taken since the output was made; a watched run counts them.
    uint64_t events() const { return events_; }

private:
    Screen& screen_;
    bool muted_ = false;
    uint64_t events_ = 0;
};

// The trace of a replay: its steps' reports were made when the run took them.
class ReplayTraceOutput final : public TraceOutput {
public:
    using TraceOutput::TraceOutput;
    void report_maths(MathsReport) override {}
};

// Counts every event and draws nothing: a replay that looks for the steps
// that made events.
class CountingOutput final : public Output {
public:
    void take(const Event&) override { ++events_; }
    void report_maths(MathsReport) override {}
    uint64_t events() const { return events_; }

private:
    uint64_t events_ = 0;
};

}  // namespace kospel
