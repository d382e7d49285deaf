// The run the page shows, with everything the page can ask of it: driven a
// slice of steps at a time at full speed, or an event at a time when it is
// watched; stopped at breakpoints; kept on its timeline as it goes, so that
// any step it has reached can be shown again (the picture, the variables,
// the calls, the marked place) and its trace had up to there. Runs are
// deterministic given their text and their seed, so all of that comes from
// replaying: the run itself from its nearest keyframe, or a second run of
// the same text, the replay, from the nearest kept state, into the trace or
// into a count of events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/snapshot.h"
#include "draw/screen.h"
#include "frame/page_stop.h"
#include "frame/run_sequence.h"
#include "page_output.h"
#include "timeline.h"
#include "trace/string_sink.h"
#include "trace/trace_output.h"

namespace kospel {

// A stretch of the trace: the text, and whether it starts at the run's start.
struct TracePart {
    std::string text;
    bool from_start;
};

class PageSession {
public:
    PageSession();

    // Starts a run of the text (copied) with RAND's seed: its load and
    // prescan. False when that has already failed.
    bool start(const unsigned char* bytes, std::size_t size, uint16_t seed);

    // Runs on for at most steps steps, or, watched, until the next event;
    // stops before an action on a breakpoint's line, but for the first step
    // when first_free is set (the step a Resume or Step takes from a stop).
    PageStop advance(uint64_t steps, bool watched, bool first_free);

    // Puts the run back (or on) to the step, at most the furthest it has
    // reached, as it was then: its state, its screen, and, at the end of a
    // run that has ended, the ending.
    void seek(uint64_t step);

    // The latest step before the run's present one that made an event (what
    // Step back goes to), or 0.
    uint64_t previous_event_step();

    // The trace up to the present step: its last lines (all of them when
    // there are at most max_lines) within max_bytes, replayed from states at
    // most max_back steps back, or from further back when that is 0.
    TracePart trace(std::size_t max_lines, std::size_t max_bytes, uint64_t max_back);

    // Whether each variable's value differs from the one before the last
    // step (1), or the variable was made by it (2); 0 otherwise.
    const uint8_t* variables_changed();

    // Breakpoints: for each index of the loaded text, the breakpoint line it
    // stands on, or -1.
    void clear_breakpoints();
    void set_breakpoint(int loaded_index, int line);

    Run& run() { return *run_; }
    const Screen& screen() const { return screen_; }
    // The furthest step the run has reached, and whether it ended there.
    uint64_t horizon() const { return horizon_; }
    bool ended_at_horizon() const { return end_known_; }
    uint16_t seed() const { return seed_; }

    // Where the next action starts in the loaded text, or -1 at its end.
    int next_action_start() const;

private:
    bool at_breakpoint(int next) const;
    void step_taken(int started_at);
    // The replay put back to the latest kept state at or before the step,
    // with the output given; false when there is none.
    bool replay_from(uint64_t step, Output& output, const RunSnapshot** used = nullptr);
    void replay_to(uint64_t step, bool to_end);

    std::string program_;
    uint16_t seed_ = 0;
    Screen screen_;
    ScreenOutput fast_{screen_, DrawingKinds};
    ScreenOutput watched_{screen_, EveryKind};
    std::unique_ptr<Run> run_ = make_run(fast_);
    Timeline timeline_;
    uint64_t horizon_ = 0;
    bool end_known_ = false;
    int last_start_ = -1;  // where the action taken last started; -1 before the first

    // The variables before the last step, when a watched step kept them.
    uint64_t before_step_ = UINT64_MAX;
    int16_t before_count_ = 0;
    Value before_values_[MaxVariables] = {};
    uint8_t changed_[MaxVariables] = {};

    int16_t breakpoint_line_[SourceCapacity + 1];
    bool breakpoints_ = false;

    // The replay: the same text, started once a run, into the trace or a count.
    StringSink replay_sink_;
    ReplayTraceOutput replay_trace_{replay_sink_, Delivery::Buffered};
    CountingOutput replay_count_;
    std::unique_ptr<Run> replay_ = make_run(replay_trace_);
    std::string start_trace_;  // what the start wrote to the trace, before the first step
};

}  // namespace kospel
