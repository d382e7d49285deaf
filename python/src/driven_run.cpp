// Driving a run from Python.
#include "driven_run.h"

#include <pybind11/pybind11.h>

#include "core/fatal_error.h"
#include "diff/check_run.h"
#include "frame/source_place.h"

namespace kospel::python {

// Carries one run from its start to a recorded outcome, letting go of the interpreter's lock while
// the run executes and holding it whenever keys or signals are dealt with. Driver starts the run
// and resumes it in slices, and its events pass through DrivenOutput, which counts them against
// the limit. Both an error and a spent limit come back as a failed stop, which Driver::stop tells
// apart by asking the output. start comes first, then advance until it returns false, then
// finish_outputs.
const char* ending_name(Ending ending) {
    switch (ending) {
    case Ending::Finished: return "finished";
    case Ending::Failed: return "error";
    case Ending::StepLimit: return "max_steps";
    case Ending::NoKey: return "no_key";
    }
    return "error";
}

DrivenOutput::DrivenOutput(std::initializer_list<Output*> outputs, const DriveSettings& settings)
    : FanOutput(outputs), limited_(settings.limited), max_events_(settings.max_events) {
    if (limited_) take_only(EveryKind);
}

void DrivenOutput::take(const Event& event) {
    if (limited_) {
        // Checked before counting, so with a limit of 3 three events are passed on and the fourth
        // ends the run without reaching the outputs.
        if (events_ == max_events_) {
            limit_reached_ = true;
            fatal_error_in_output(StepLimitMessage);
        }
        ++events_;
    }
    FanOutput::take(event);
}

void DrivenOutput::report_maths(MathsReport report) {
    std::string text = maths_report_text(report);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    reports_.push_back(std::move(text));
}

Driver::Driver(Run& run, DrivenOutput& output, const unsigned char* bytes, std::size_t size,
               const DriveSettings& settings, KeySource& keys)
    : run_(run), output_(output), bytes_(bytes), size_(size), settings_(settings), keys_(keys) {}

void Driver::start() {
    RunOptions options;
    options.fixed_seed = settings_.fixed_seed;
    options.seed = settings_.seed;
    {
        const pybind11::gil_scoped_release unlocked;
        start_run(run_, memory_source(bytes_, size_), options);
    }
    // Read only after the start, and before a failure is recorded, so that a text that fails to
    // load has its seed in the outcome too.
    outcome_.seed = run_.seed;
    if (run_.last_stop == Stop::Failed) stop(Ending::Failed);
}

bool Driver::advance(uint64_t steps) {
    if (stopped_) return false;
    if (waiting_) {
        // The key is asked for only now, when the run is to go on past its
        // WAIT: a reader of events has had every event before it.
        waiting_ = false;
        bool key = false;
        try {
            key = keys_.take_key();
        } catch (...) {
            stop(Ending::NoKey);
            throw;
        }
        if (!key) {
            stop(Ending::NoKey);
            return false;
        }
        // Counted only once a key was given: a run that took 3 keys and found none at its fourth
        // WAIT replays with 3 and ends there again.
        ++outcome_.keys;
    }
    Stop how;
    {
        const pybind11::gil_scoped_release unlocked;
        how = resume(run_, steps);
    }
    switch (how) {
    case Stop::StepsSpent: return true;
    case Stop::Finished: stop(Ending::Finished); return false;
    case Stop::Failed: stop(Ending::Failed); return false;
    case Stop::Waiting: waiting_ = true; return true;
    }
    return true;
}

void Driver::run_through() {
    // Long enough that taking the lock back costs nothing beside it, short
    // enough that an interrupt is answered at once.
    constexpr uint64_t SliceSteps = uint64_t{1} << 20;
    start();
    while (advance(SliceSteps)) {
        if (PyErr_CheckSignals() != 0) {
            stop(Ending::Failed);
            throw pybind11::error_already_set();
        }
    }
}

void Driver::stop(Ending ending) {
    stopped_ = true;
    // Reaching the limit is no error of the program, so status stays 0 and no message or place is
    // set.
    if (ending == Ending::Failed && output_.limit_reached()) ending = Ending::StepLimit;
    outcome_.ending = ending;
    if (ending != Ending::Failed) return;
    outcome_.status = 1;
    outcome_.message = run_.error.message != nullptr ? run_.error.message : "";
    const int64_t offset = source_offset_of(run_, run_.error.where.start);
    if (offset >= 0) {
        const SourcePlace place = source_place_of(bytes_, size_, offset);
        outcome_.line = place.line;
        outcome_.column = place.column;
    }
}

std::string Driver::finish_outputs() {
    const pybind11::gil_scoped_release unlocked;
    try {
        output_.finish();
        output_.flush();
    } catch (const FatalError& error) {
        fail_run(run_, error);
        // The fallback words keep the result from being empty, which callers read as success;
        // outcome_ is left as the run ended.
        return run_.error.message != nullptr ? run_.error.message : "an output failed";
    }
    return std::string();
}

}  // namespace kospel::python
