// Driving the page's run, and replaying it.
#include "page_session.h"

#include <algorithm>
#include <cstring>

#include "core/token_reader.h"

namespace kospel {

PageSession::PageSession() { clear_breakpoints(); }

bool PageSession::start(const unsigned char* bytes, std::size_t size, uint16_t seed) {
    program_.assign(reinterpret_cast<const char*>(bytes), size);
    seed_ = seed;
    timeline_.clear();
    horizon_ = 0;
    end_known_ = false;
    last_start_ = -1;
    before_step_ = UINT64_MAX;
    clear_breakpoints();

    RunOptions options;
    options.fixed_seed = true;
    options.seed = seed;
    const Source source = memory_source(reinterpret_cast<const unsigned char*>(program_.data()), program_.size());
    set_output(*run_, fast_);
    fast_.mute(false);
    start_run(*run_, source, options);
    // The replay holds the same text; what its start writes is the head of
    // every trace.
    set_output(*replay_, replay_trace_);
    replay_trace_.flush();
    replay_sink_.text.clear();
    start_run(*replay_, source, options);
    replay_trace_.flush();
    start_trace_ = replay_sink_.text;
    replay_sink_.text.clear();

    if (run_->ended) {
        end_known_ = true;
        return false;
    }
    timeline_.keep(*run_, screen_);
    return true;
}

int PageSession::next_action_start() const { return token_start_from(run_->text, run_->reading.position); }

void PageSession::clear_breakpoints() {
    std::fill(std::begin(breakpoint_line_), std::end(breakpoint_line_), int16_t{-1});
    breakpoints_ = false;
}

void PageSession::set_breakpoint(int loaded_index, int line) {
    if (loaded_index < 0 || loaded_index > static_cast<int>(SourceCapacity)) return;
    breakpoint_line_[loaded_index] = static_cast<int16_t>(line);
    breakpoints_ = true;
}

// A breakpoint's line stops the run before an action on it that comes from
// another line, or from further on (a loop's next turn, a call): once each
// time the run comes to the line, however many actions the line holds.
bool PageSession::at_breakpoint(int next) const {
    if (next < 0 || breakpoint_line_[next] < 0) return false;
    return last_start_ < 0 || breakpoint_line_[last_start_] != breakpoint_line_[next] || next <= last_start_;
}

PageStop PageSession::advance(uint64_t steps, bool watched, bool first_free) {
    Run& run = *run_;
    set_output(run, watched ? watched_ : fast_);
    const uint64_t events = watched_.events();
    uint64_t left = steps;
    while (left > 0 && !run.ended) {
        const uint64_t now = run.steps_taken;
        // Steps taken before are taken again quietly: their reports were made.
        const bool again = now < horizon_ || (now == horizon_ && end_known_);
        fast_.mute(again);
        watched_.mute(again);
        Stop stop = Stop::StepsSpent;
        if (watched || breakpoints_) {
            // The end of a WAIT is a step of no action: the action after it
            // is the one a breakpoint stops before.
            const bool ends_wait = run.waiting;
            const int next = next_action_start();
            if (!ends_wait) {
                if (breakpoints_ && !first_free && at_breakpoint(next)) return PageStop::AtBreakpoint;
                first_free = false;
            }
            if (watched) {
                before_step_ = now;
                before_count_ = run.variable_count;
                std::memcpy(before_values_, run.values, sizeof before_values_);
            }
            stop = resume(run, 1);
            if (!ends_wait) last_start_ = next;
        } else {
            uint64_t chunk = std::min(left, timeline_.next_keep(now) - now);
            if (now < horizon_) chunk = std::min(chunk, horizon_ - now);
            stop = resume(run, chunk);
            if (run.steps_taken > 0) last_start_ = run.reading.action_start;
        }
        const uint64_t taken = run.steps_taken - now;
        left -= std::min(left, std::max<uint64_t>(taken, 1));
        horizon_ = std::max(horizon_, run.steps_taken);
        if (stop == Stop::Finished || stop == Stop::Failed) {
            end_known_ = true;
            return page_stop(stop);
        }
        timeline_.keep(run, screen_);
        if (stop == Stop::Waiting) return PageStop::Waiting;
        if (watched && watched_.events() != events) break;
    }
    return run.ended ? page_stop(run.last_stop) : PageStop::StepsSpent;
}

void PageSession::seek(uint64_t step) {
    Run& run = *run_;
    step = std::min(step, horizon_);
    const bool at_end = step == horizon_ && end_known_;
    const uint64_t now = run.steps_taken;
    if (run.ended && at_end && now == step) return;
    const Keyframe* key = timeline_.keyframe_before(step);
    if (key == nullptr) return;
    // From where the run stands when that is on the way, else from the keyframe.
    if (run.ended || now > step || now < key->state.steps_taken) {
        restore_snapshot(run, key->state);
        screen_ = key->screen;
    }
    timeline_.forget_recent_after(step);
    set_output(run, fast_);
    fast_.mute(true);
    run_to_step(run, step);
    if (at_end) run_to_step(run, AllSteps);
    last_start_ = run.steps_taken > 0 ? run.reading.action_start : -1;
}

bool PageSession::replay_from(uint64_t step, Output& output, const RunSnapshot** used) {
    const RunSnapshot* states[Timeline::MaxStates];
    if (timeline_.states_before(step, states) == 0) return false;
    set_output(*replay_, output);
    restore_snapshot(*replay_, *states[0]);
    if (used != nullptr) *used = states[0];
    return true;
}

uint64_t PageSession::previous_event_step() {
    const uint64_t now = run_->steps_taken;
    if (now == 0) return 0;
    // Steps from a state to end are looked at, the latest stretch first.
    uint64_t end = now - 1;
    const RunSnapshot* states[Timeline::MaxStates];
    const int count = timeline_.states_before(end, states);
    Run& replay = *replay_;
    set_output(replay, replay_count_);
    for (int i = 0; i < count; ++i) {
        const RunSnapshot& state = *states[i];
        if (state.steps_taken == end) continue;  // the step up to it needs an earlier state
        restore_snapshot(replay, state);
        uint64_t found = 0;
        while (replay.steps_taken < end && !replay.ended) {
            const uint64_t events = replay_count_.events();
            resume(replay, 1);
            if (replay_count_.events() != events) found = replay.steps_taken;
        }
        if (found != 0) return found;
        end = state.steps_taken;
    }
    return 0;
}

TracePart PageSession::trace(std::size_t max_lines, std::size_t max_bytes, uint64_t max_back) {
    const Run& run = *run_;
    const uint64_t now = run.steps_taken;
    const RunSnapshot* states[Timeline::MaxStates];
    const int count = timeline_.states_before(now, states);
    Run& replay = *replay_;
    set_output(replay, replay_trace_);
    replay_trace_.flush();
    replay_sink_.text.clear();
    // The stretches from each state to the one after it, latest first.
    std::vector<std::string> parts;
    std::size_t lines = 0;
    std::size_t bytes = 0;
    bool from_start = count == 0;
    uint64_t end = now;
    for (int i = 0; i < count; ++i) {
        const RunSnapshot& state = *states[i];
        if (i > 0 && max_back != 0 && now - state.steps_taken > max_back) break;
        restore_snapshot(replay, state);
        run_to_step(replay, end);
        if (i == 0 && run.ended) run_to_step(replay, AllSteps);
        replay_trace_.flush();
        parts.push_back(std::move(replay_sink_.text));
        replay_sink_.text.clear();
        lines += static_cast<std::size_t>(std::count(parts.back().begin(), parts.back().end(), '\n'));
        bytes += parts.back().size();
        end = state.steps_taken;
        if (end == 0) {
            from_start = true;
            break;
        }
        if (lines >= max_lines || bytes >= max_bytes) break;
    }
    TracePart part{from_start ? start_trace_ : std::string(), from_start};
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) part.text += *p;
    // Only the last lines, each beginning with its line break.
    std::size_t cut = part.text.size();
    for (std::size_t kept = 0; kept < max_lines && cut > 0; ++kept) {
        const std::size_t at = part.text.rfind('\n', cut - 1);
        cut = at == std::string::npos ? 0 : at;
    }
    if (part.text.size() - cut > max_bytes) {
        const std::size_t at = part.text.find('\n', part.text.size() - max_bytes);
        cut = at == std::string::npos ? part.text.size() : at;
    }
    if (cut > 0) {
        part.text.erase(0, cut);
        part.from_start = false;
    }
    return part;
}

const uint8_t* PageSession::variables_changed() {
    const Run& run = *run_;
    const uint64_t now = run.steps_taken;
    std::memset(changed_, 0, sizeof changed_);
    if (now == 0) return changed_;
    // What a watched step kept holds for that step whenever the run stands
    // there again: a replay gives the same values.
    if (before_step_ != now - 1) {
        if (!replay_from(now - 1, replay_count_)) return changed_;
        run_to_step(*replay_, now - 1);
        before_step_ = now - 1;
        before_count_ = replay_->variable_count;
        std::memcpy(before_values_, replay_->values, sizeof before_values_);
    }
    for (int entry = 0; entry < run.variable_count; ++entry) {
        if (entry >= before_count_) changed_[entry] = 2;
        else if (run.values[entry] != before_values_[entry]) changed_[entry] = 1;
    }
    return changed_;
}

}  // namespace kospel
