// The output port: the one narrow layer between the interpreter and what it
// feeds. A run gives every event it makes here, and asks here for its display;
// a trace, a screen, a picture file or a browser page each implement it, most
// of them only take(). WAIT is not answered here: the run stops, and whoever
// drives it answers and resumes (core/run.h).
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

class Output {
public:
    virtual ~Output() = default;

    // Sets up the 640x480 16-colour screen with its blue background and
    // drawing colour 15; false when there is no such screen.
    virtual bool open_display() { return true; }

    // Returns the display to the state the program started in. Called on an
    // error before the message is written; must be safe to call at any time.
    virtual void close_display() {}

    // One event of a kind the output takes, in the order of the run.
    virtual void take(const Event& event) = 0;

    // A maths report; the run goes on. Written to the standard error stream,
    // apart from anything else an output writes.
    virtual void report_maths(MathsReport report);

    // The normal end of a run, after the main program has run out: an image
    // is written, say. A failure ends the run as an error (FatalError).
    virtual void finish() {}

    // Delivers whatever is held back: at every WAIT, before the wait, and at
    // the end of every run. A failure ends the run as an error (FatalError)
    // on the normal path; after another error it is ignored.
    virtual void flush() {}

    // Whether take() is to be called with events of the kind. An output that
    // does nothing with most kinds says so once, and the run then does not
    // even make them: most of a long run's events are arithmetic and loops,
    // which a picture never shows.
    bool takes(EventKind kind) const { return (kinds_ & kind_bit(kind)) != 0; }
    uint64_t kinds() const { return kinds_; }

    // Whether events come with their place in the text and the turtle.
    bool takes_places() const { return places_; }

protected:
    void take_only(uint64_t kinds) { kinds_ = kinds; }
    void take_places(bool places) { places_ = places; }

private:
    uint64_t kinds_ = EveryKind;
    bool places_ = false;
};

}  // namespace kospel
