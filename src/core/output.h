// The output port: the one narrow layer between the interpreter and what it
// feeds. The interpreter reports every event here and asks for the display and
// the keyboard here; a trace, a screen or a browser page each implement it.
#pragma once

#include <cstdint>

#include "core/events.h"

namespace kospel {

// The reports of the maths functions that leave the run going.
enum class MathsReport {
    PowerDomain,     // 0 raised to a power that is not positive
    LogSingularity,  // a root of 0
};

// The text each report is given as, line end included.
const char* maths_report_text(MathsReport report);

class Output;

// The output of the run, for the commands that ask it for more than events
// (WAIT's key), and the maths reports made through it.
Output& current_output();
void report_maths(MathsReport report);

class Output {
public:
    virtual ~Output() = default;

    // Sets the 640x480 16-colour screen with its blue background and drawing
    // colour 15; false when there is no such screen.
    virtual bool set_up_display() = 0;

    // Returns the display to the state the program started in. Called on an
    // error before the message is written; must be safe to call at any time.
    virtual void restore_display() = 0;

    // One event, in the order of the run.
    virtual void report(const Event& event) = 0;

    // A maths report; the run goes on.
    virtual void report_maths(MathsReport report) = 0;

    // Waits for one key (WAIT); a key already pressed is taken at once.
    virtual void wait_for_key() = 0;

    // The normal end of a run, after the main program has run out.
    virtual void finish_run() = 0;

    // Delivers whatever is still held back. Called at the end of every run,
    // normal or not; a failure on the normal path ends the run as an error.
    virtual void close_output() {}

    // Whether report is to be called with events of the kind. An output that
    // does nothing with most kinds says so once, and the run then neither
    // makes nor reports them: most of a long run's events are arithmetic
    // and loops, which a picture never shows.
    bool hears(EventKind kind) const { return (heard_ >> static_cast<unsigned>(kind) & 1U) != 0; }

protected:
    // Only the kinds of the given bits (bit k for kind k) are reported.
    void hear_only(uint64_t kinds) { heard_ = kinds; }

    static constexpr uint64_t kind_bit(EventKind kind) { return uint64_t{1} << static_cast<unsigned>(kind); }

private:
    static_assert(EventKindCount <= 64, "a bit for each kind of event");
    uint64_t heard_ = ~uint64_t{0};
};

}  // namespace kospel
