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

}  // namespace

void take_snapshot(const Run& run, RunSnapshot& snapshot) {
    static_cast<RunState&>(snapshot) = run;
    std::memcpy(snapshot.values, run.values, static_cast<std::size_t>(run.variable_count) * sizeof run.values[0]);
}

void restore_snapshot(Run& run, const RunSnapshot& snapshot) {
    if (!decoded_steps_hold(run, snapshot)) forget_decoded_steps(run);
    static_cast<RunState&>(run) = snapshot;
    std::memcpy(run.values, snapshot.values, static_cast<std::size_t>(snapshot.variable_count) * sizeof run.values[0]);
    // Going on again, whatever the run had come to.
    clear_ending(run);
}

}  // namespace kospel
