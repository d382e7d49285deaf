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

// Every place of the text read token by token the next time it runs, as
// after the load.
void forget_decoded_steps(Run& run) {
    const int used = run.text.last_index + 2;
    for (int i = 0; i < used; ++i) run.steps[i].kind = StepKind::Unknown;
}

}  // namespace

void take_snapshot(const Run& run, RunSnapshot& snapshot) {
    snapshot.steps_taken = run.steps_taken;
    snapshot.reading = run.reading;
    snapshot.command_index = run.command_index;
    snapshot.tokens_left = run.tokens_left;
    snapshot.variable_count = run.variable_count;
    snapshot.call_depth = run.call_depth;
    snapshot.loop_count = run.loop_count;
    snapshot.turtle = run.turtle;
    snapshot.drawing_colour = run.drawing_colour;
    snapshot.random_state = run.random_state;
    snapshot.waiting = run.waiting;
    std::memcpy(snapshot.TokenBuffer, run.TokenBuffer, sizeof snapshot.TokenBuffer);
    std::memcpy(snapshot.CallStack, run.CallStack, sizeof snapshot.CallStack);
    const auto count = static_cast<std::size_t>(run.variable_count);
    std::memcpy(snapshot.variables, run.values, count * sizeof snapshot.variables[0]);
    std::memcpy(snapshot.VariableNames, run.VariableNames, count * sizeof snapshot.VariableNames[0]);
}

void restore_snapshot(Run& run, const RunSnapshot& snapshot) {
    if (!decoded_steps_hold(run, snapshot)) forget_decoded_steps(run);
    run.steps_taken = snapshot.steps_taken;
    run.reading = snapshot.reading;
    run.command_index = snapshot.command_index;
    run.tokens_left = snapshot.tokens_left;
    run.variable_count = snapshot.variable_count;
    run.call_depth = snapshot.call_depth;
    run.loop_count = snapshot.loop_count;
    run.turtle = snapshot.turtle;
    run.drawing_colour = snapshot.drawing_colour;
    run.random_state = snapshot.random_state;
    run.waiting = snapshot.waiting;
    std::memcpy(run.TokenBuffer, snapshot.TokenBuffer, sizeof run.TokenBuffer);
    std::memcpy(run.CallStack, snapshot.CallStack, sizeof run.CallStack);
    const auto count = static_cast<std::size_t>(snapshot.variable_count);
    std::memcpy(run.values, snapshot.variables, count * sizeof snapshot.variables[0]);
    std::memcpy(run.VariableNames, snapshot.VariableNames, count * sizeof snapshot.VariableNames[0]);
    // Going on again, whatever the run had come to.
    run.ended = false;
    run.last_stop = Stop::StepsSpent;
    run.error = RunError{nullptr, {0, 0}};
    run.MessageBuffer[0] = '\0';
    run.long_message.clear();
}

}  // namespace kospel
