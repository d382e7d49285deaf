// A run driven from Python: started and resumed with the interpreter's lock
// let go, its WAITs answered from the caller's keys with the lock held, and
// stopped after a number of events when asked. The first run of a text and
// every later run made for its trace, its events or its pictures are driven
// alike, with the same seed and as many keys, so that each is the run shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/fan_output.h"
#include "frame/run_sequence.h"

namespace kospel::python {

// How a driven run stopped.
enum class Ending : uint8_t {
    Finished,   // the program ran out
    Failed,     // an error ended it
    StepLimit,  // it made as many events as it was allowed
    NoKey,      // a WAIT found no key left
};

const char* ending_name(Ending ending);

struct DriveSettings {
    bool fixed_seed = false;  // otherwise the clock seeds RAND, as in the programs
    uint16_t seed = 0;
    bool limited = false;  // stop after max_events events
    uint64_t max_events = 0;
};

// Where the keys for WAIT come from. take_key is called with the lock held
// and may throw (an error of the caller's iterable), which ends the run.
class KeySource {
public:
    virtual ~KeySource() = default;
    // True with a key taken; false when there is none left.
    virtual bool take_key() = 0;
};

// A key for every WAIT, at once, as kospelpng answers them.
class EveryKey final : public KeySource {
public:
    bool take_key() override { return true; }
};

// As many keys as an earlier run of the text took, then none.
class CountedKeys final : public KeySource {
public:
    explicit CountedKeys(uint64_t keys) : left_(keys) {}
    bool take_key() override {
        if (left_ == 0) return false;
        --left_;
        return true;
    }

private:
    uint64_t left_;
};

// The output a driven run gives its events to: the caller's outputs, a count
// of events that stops the run at its limit (every event counts then, so
// all runs with the limit stop at the same one), and the maths reports kept
// rather than written to the process's standard error.
class DrivenOutput final : public FanOutput {
public:
    DrivenOutput(std::initializer_list<Output*> outputs, const DriveSettings& settings);

    void take(const Event& event) override;
    void report_maths(MathsReport report) override;

    bool limit_reached() const { return limit_reached_; }
    const std::vector<std::string>& reports() const { return reports_; }

private:
    bool limited_;
    uint64_t max_events_;
    uint64_t events_ = 0;
    bool limit_reached_ = false;
    std::vector<std::string> reports_;
};

// How a driven run ended, and what a later run needs to be the same run.
struct Outcome {
    Ending ending = Ending::Finished;
    int status = 0;       // 1 after an error, as the programs' exit status
    std::string message;  // the error's message; empty without one
    int64_t line = 0;     // the error's place in the text as given, from 1; 0 for none
    int64_t column = 0;
    uint16_t seed = 0;  // RAND's seed, for a later run of the same text
    uint64_t keys = 0;  // WAITs answered
};

// Drives one run of a text over its whole course, or a step at a time for a
// reader of its events. The text, the run and the keys must outlive it.
class Driver {
public:
    Driver(Run& run, DrivenOutput& output, const unsigned char* bytes, std::size_t size, const DriveSettings& settings,
           KeySource& keys);

    // Loads and prescans the text; then advance runs it on.
    void start();

    // Runs at most steps steps on; false once the run has stopped. A WAIT
    // met on the way ends the call there, and the next call takes its key
    // before it goes on, so a key is asked for only once everything before
    // its WAIT has been handed on. A key source that throws ends the run
    // and the error goes on to the caller.
    bool advance(uint64_t steps);

    // Runs it to its end, a slice of steps at a time: between slices a
    // signal Python has caught (Ctrl-C in a notebook) stops the run with
    // its exception, so that a program that never ends can be interrupted.
    void run_through();

    // Gives the outputs the run's end: a picture is written, held lines are
    // delivered. A failure there is an output's (a file that cannot be
    // written): its message, or an empty text.
    std::string finish_outputs();

    bool stopped() const { return stopped_; }
    const Outcome& outcome() const { return outcome_; }

private:
    void stop(Ending ending);

    Run& run_;
    DrivenOutput& output_;
    const unsigned char* bytes_;
    std::size_t size_;
    DriveSettings settings_;
    KeySource& keys_;
    bool stopped_ = false;
    bool waiting_ = false;  // stopped at a WAIT whose key is not yet taken
    Outcome outcome_;
};

}  // namespace kospel::python
