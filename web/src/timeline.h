// What the page keeps of its run as it goes, to go back to: keyframes, the
// run's state with its screen, every so many steps from the start; and the
// run's state alone at two recent moments close behind it. A step of the run
// is reached again by putting back the nearest keyframe before it and
// replaying from there (page_session.h).
//
// However long the run, there are at most MaxKeyframes keyframes: when they
// are full every other one goes and the spacing doubles, so the replay to any
// step is at most about a thirty-second of the run (and FirstSpacing steps
// for a run shorter than MaxKeyframes times that), while the memory they take
// stays at a few tens of megabytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/snapshot.h"
#include "draw/screen.h"

namespace kospel {

struct Keyframe {
    RunSnapshot state;
    Screen screen;
};

class Timeline {
public:
    static constexpr int MaxKeyframes = 64;
    // A replay of so many steps takes a few milliseconds in the browser.
    static constexpr uint64_t FirstSpacing = 65536;
    // The recent states' spacing: the trace's last lines while the run goes
    // on are replayed from one of them, at most twice this far back.
    static constexpr uint64_t RecentSpacing = 4096;
    // The most states a replay may be offered: every keyframe and the recent ones.
    static constexpr int MaxStates = MaxKeyframes + 3;

    // Nothing kept: a new run.
    void clear();

    // The next step after now at which the run is to be kept; a driver
    // stops the run there and calls keep().
    uint64_t next_keep(uint64_t now) const;

    // Keeps the run (and its screen) at the step it has taken, where a
    // keyframe or a recent state is due there and not kept already.
    void keep(const Run& run, const Screen& screen);

    // The latest keyframe at or before the step; nullptr when there is none
    // (the run failed before its first step).
    const Keyframe* keyframe_before(uint64_t step) const;

    // The states kept at or before the step, latest first, into out; how
    // many. Keyframes and recent states alike: for replays that need no
    // screen.
    int states_before(uint64_t step, const RunSnapshot* out[MaxStates]) const;

    // The recent states after the step go: the run has gone back before them.
    void forget_recent_after(uint64_t step);

    int keyframes() const { return count_; }
    uint64_t spacing() const { return spacing_; }

private:
    void add_keyframe(const Run& run, const Screen& screen);

    // Keyframes in the order of their steps; those beyond count_ are kept
    // made, for the next run.
    std::vector<std::unique_ptr<Keyframe>> frames_;
    int count_ = 0;
    uint64_t spacing_ = FirstSpacing;
    RunSnapshot recent_[2] = {};  // the newer at newest_
    bool recent_kept_[2] = {false, false};
    int newest_ = 0;
};

}  // namespace kospel
