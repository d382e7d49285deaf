// What kospeldiff finds for one program: the facts its worker process sends
// back (a fixed-size record, written whole through a pipe), the result they
// give under the settings, and that result as a line for people or as JSON.
#pragma once

#include <cstdint>
#include <string>

#include "diff/picture.h"
#include "diff/trace_compare.h"

namespace kospel {

// Room for a message quoting a long file name.
constexpr std::size_t MessageTextCapacity = 4352;

struct Verdict {
    // Sent by the worker.
    bool reported;                          // the worker's record arrived whole
    bool read_failed;                       // the file could not be read; message says so
    int status;                             // the run's exit status: 0, or 1 after an error
    bool step_limit;                        // stopped at the step limit
    uint64_t steps;                         // events the run reported
    char message[MessageTextCapacity];      // the error's message; empty without one
    bool has_place;                         // the error has a line and column
    int64_t line;                           // from 1
    int64_t column;                         // from 1
    bool compared;                          // the picture was compared: the run ended normally
    PictureComparison picture;              // when compared
    TraceDifference trace;                  // when compared and traces are wanted
    uint64_t trace_bytes;                   // the length of the trace written (the reference's)
    char image_error[MessageTextCapacity];  // why the difference image was not written; empty when it was
    // Filled in by the parent.
    bool timed_out;  // killed at the time limit
    int signal;      // the signal that ended the worker; 0 for none
    double seconds;  // from the worker's start to its end
};

enum class Result { Pass, Fail, Error, Timeout };

struct Judging {
    double max_unmatched;  // the share of unmatched drawn pixels that still passes, in percent
    bool trace;            // traces are compared
    double timeout;        // seconds
    uint64_t max_steps;    // 0: no limit
};

Result result_of(const Verdict& verdict, const Judging& judging);
const char* result_name(Result result);

// "pass", or "fail: " and every reason, as one line without its line end.
std::string describe(const Verdict& verdict, const Judging& judging);

// One JSON object on one line, without its line end.
std::string json_line(const char* file, const Verdict& verdict, const Judging& judging);

// The unmatched pixels' share of all drawn pixels, in percent: 0 when none
// is drawn.
double unmatched_percent(const PictureComparison& picture);

}  // namespace kospel
