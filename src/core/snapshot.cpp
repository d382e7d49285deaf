// Taking a run's state and putting it back.
#include "core/snapshot.h"

#include <cstring>

namespace kospel {

namespace {

// Whether the steps the run has decoded hold for the state of the snapshot.
// A step names the variables it uses by their entries, and one that creates
// its variable is decoded only when it runs again after creating it: put
// back to a moment with fewer variables, the run would run that step without
// creating the variable. So the steps hold only where the snapshot has every
// variable the run has, at the same entries.
bool decoded_steps_hold(const Run& run, const RunSnapshot& snapshot) {
    if (snapshot.variable_count < run.variable_count) return false;
    for (int entry = 0; entry < run.variable_count; ++entry)
        if (std::strcmp(snapshot.VariableNames[entry], run.VariableNames[entry]) != 0) return false;
    return true;
}

// The state a snapshot keeps, copied from a run to a snapshot or back: the
// two hold it under the same names, so the list is written once.
template <class To, class From>
void copy_state(To& to, const From& from) {
    to.steps_taken = from.steps_taken;
    to.reading = from.reading;
    to.command_index = from.command_index;
    to.tokens_left = from.tokens_left;
    to.variable_count = from.variable_count;
    to.call_depth = from.call_depth;
    to.loop_count = from.loop_count;
    to.turtle = from.turtle;
    to.drawing_colour = from.drawing_colour;
    to.random_state = from.random_state;
    to.waiting = from.waiting;
    static_assert(sizeof to.TokenBuffer == sizeof from.TokenBuffer && sizeof to.CallStack == sizeof from.CallStack);
    std::memcpy(to.TokenBuffer, from.TokenBuffer, sizeof to.TokenBuffer);
    std::memcpy(to.CallStack, from.CallStack, sizeof to.CallStack);
    const auto count = static_cast<std::size_t>(from.variable_count);
    std::memcpy(to.values, from.values, count * sizeof to.values[0]);
    std::memcpy(to.VariableNames, from.VariableNames, count * sizeof to.VariableNames[0]);
}

}  // namespace

void take_snapshot(const Run& run, RunSnapshot& snapshot) { copy_state(snapshot, run); }

void restore_snapshot(Run& run, const RunSnapshot& snapshot) {
    if (!decoded_steps_hold(run, snapshot)) forget_decoded_steps(run);
    copy_state(run, snapshot);
    // Going on again, whatever the run had come to.
    run.ended = false;
    run.last_stop = Stop::StepsSpent;
    run.error = RunError{nullptr, {0, 0}};
    run.MessageBuffer[0] = '\0';
    run.long_message.clear();
}

}  // namespace kospel
