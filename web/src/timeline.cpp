// Keeping the page's run as it goes.
#include "timeline.h"

#include <algorithm>

namespace kospel {

void Timeline::clear() {
    count_ = 0;
    spacing_ = FirstSpacing;
    recent_kept_[0] = recent_kept_[1] = false;
    newest_ = 0;
}

// Both candidates lie beyond now, so a driver that stops there always moves on. With the spacing
// at 65536, now = 65536 gives keyframe 131072, not 65536 again.
uint64_t Timeline::next_keep(uint64_t now) const {
    const uint64_t keyframe = (now / spacing_ + 1) * spacing_;
    const RunSnapshot& newest = recent_[newest_];
    // With the newest recent state at 4096 and now at 5000 this gives 8192; with none kept, or one
    // too far back, it counts from now.
    const uint64_t recent = recent_kept_[newest_] && newest.steps_taken + RecentSpacing > now
                                ? newest.steps_taken + RecentSpacing
                                : now + RecentSpacing;
    return std::min(keyframe, recent);
}

void Timeline::keep(const Run& run, const Screen& screen) {
    const uint64_t now = run.steps_taken;
    // The first keyframe is taken only at step 0. Later ones must lie past the last kept, so
    // replaying after going back adds no duplicates and the steps stay ascending.
    const bool keyframe_due =
        count_ == 0 ? now == 0
                    : now % spacing_ == 0 && now > frames_[static_cast<std::size_t>(count_ - 1)]->state.steps_taken;
    if (keyframe_due) add_keyframe(run, screen);
    if (!recent_kept_[newest_] || now >= recent_[newest_].steps_taken + RecentSpacing) {
        // Moving to the other slot overwrites the older state; an empty newest slot is filled in
        // place.
        if (recent_kept_[newest_]) newest_ = 1 - newest_;
        take_snapshot(run, recent_[newest_]);
        recent_kept_[newest_] = true;
    }
}

void Timeline::add_keyframe(const Run& run, const Screen& screen) {
    if (count_ == MaxKeyframes) {
        // Every other one goes: those at odd multiples of the spacing.
        const uint64_t wider = spacing_ * 2;
        int kept = 0;
        for (int i = 0; i < count_; ++i) {
            // Swapping keeps the dropped keyframes allocated behind the kept ones for reuse, and
            // the kept ones in order.
            if (frames_[static_cast<std::size_t>(i)]->state.steps_taken % wider == 0)
                std::swap(frames_[static_cast<std::size_t>(kept++)], frames_[static_cast<std::size_t>(i)]);
        }
        count_ = kept;
        spacing_ = wider;
        // At first filling, steps 0 to 63 * 65536 are held; step 64 * 65536 leaves 32 of them and
        // still fits the doubled spacing, so it becomes the 33rd.
        if (run.steps_taken % spacing_ != 0) return;
    }
    const auto slot = static_cast<std::size_t>(count_);
    if (slot == frames_.size()) frames_.push_back(std::make_unique<Keyframe>());
    take_snapshot(run, frames_[slot]->state);
    frames_[slot]->screen = screen;
    ++count_;
}

const Keyframe* Timeline::keyframe_before(uint64_t step) const {
    const Keyframe* found = nullptr;
    for (int i = 0; i < count_ && frames_[static_cast<std::size_t>(i)]->state.steps_taken <= step; ++i)
        found = frames_[static_cast<std::size_t>(i)].get();
    return found;
}

int Timeline::states_before(uint64_t step, const RunSnapshot* out[MaxStates]) const {
    int n = 0;
    for (int i = count_ - 1; i >= 0; --i) {
        const RunSnapshot& state = frames_[static_cast<std::size_t>(i)]->state;
        if (state.steps_taken <= step) out[n++] = &state;
    }
    for (int i = 0; i < 2; ++i) {
        if (recent_kept_[i] && recent_[i].steps_taken <= step) out[n++] = &recent_[i];
    }
    // Keyframes and recent states were gathered separately, so only sorting puts equal steps side
    // by side for the pass below. Step 0, for one, can be held as both.
    std::sort(out, out + n, [](const RunSnapshot* a, const RunSnapshot* b) { return a->steps_taken > b->steps_taken; });
    // One state a step.
    int unique = 0;
    for (int i = 0; i < n; ++i) {
        if (unique == 0 || out[unique - 1]->steps_taken != out[i]->steps_taken) out[unique++] = out[i];
    }
    return unique;
}

void Timeline::forget_recent_after(uint64_t step) {
    for (int i = 0; i < 2; ++i) {
        if (recent_kept_[i] && recent_[i].steps_taken > step) recent_kept_[i] = false;
    }
    // The older state, if still kept, becomes the newest; if neither is, keep() fills whichever
    // slot this names.
    if (!recent_kept_[newest_]) newest_ = 1 - newest_;
}

}  // namespace kospel
