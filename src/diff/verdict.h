// What kospeldiff finds for one program: the facts its worker process sends
// back (a fixed-size record, written whole through a pipe), the result they
// give under the settings, and that result as a line for people or as JSON.
#pragma once

#include <cstdint>
#include <string>

#include "diff/picture.h"
#include "diff/requirements.h"
#include "diff/trace_compare.h"

namespace kospel {

// Room for a message quoting a long file name.
constexpr std::size_t MessageTextCapacity = 4352;

// The scenes of a run that are compared: those at its first WAITs and the one
// at its end.
constexpr int MaxScenes = 64;

// What one of the reference's scenes came to in the program's run, for the
// items of a mark: a scene is shown when the program showed its own in that
// place, at a WAIT or at an end it reached by itself.
struct SceneOutcome {
    bool shown;
    SceneComparison picture;  // colour by colour
    SceneComparison shapes;   // colours ignored; compared when the judging asks for shapes
};

struct Verdict {
    // Sent by the worker.
    bool reported;                      // the worker's record arrived whole
    bool read_failed;                   // the file could not be read; message says so
    int status;                         // the run's exit status: 0, or 1 after an error
    bool step_limit;                    // stopped at the step limit
    bool time_limit;                    // stopped at the limit of processor time
    uint64_t steps;                     // events the run reported
    char message[MessageTextCapacity];  // the error's message; empty without one
    bool has_place;                     // the error has a line and column
    int64_t line;                       // from 1
    int64_t column;                     // from 1
    bool compared;                      // its scenes were compared: it ran, to its end or not
    int32_t expected_scenes;            // the reference's scenes: its WAITs and its end
    int32_t actual_scenes;              // the program's, as far as it ran
    int32_t scene;                      // the scene picture describes, from 1: the first that fails, else the last
    bool scene_fails;                   // that scene fails
    SceneComparison picture;            // that scene's comparison
    int64_t expected_drawn;             // the figures of every scene compared, added up
    int64_t actual_drawn;
    int64_t missing;
    int64_t extra;
    int64_t largest_group;  // of any scene compared
    bool draws_nothing;     // no scene of the program has a pixel drawn
    double picture_share;   // from 0 to 1: how much of the scenes' ink matched (see score_of)
    Uses uses;              // what the program's text uses
    TraceDifference trace;  // when compared and traces are wanted
    bool trace_has_place;   // the program's event whose trace line differs has a place
    int64_t trace_program_line;
    int64_t trace_program_column;
    uint64_t trace_bytes;                   // the length of the trace written (the reference's)
    char image_error[MessageTextCapacity];  // why a picture was not written; empty when it was
    bool wrote_picture;                     // the report's picture of the program was written
    bool wrote_differences;                 // the report's picture of its differences was written
    SceneOutcome outcomes[MaxScenes];       // the reference's scenes in order, its end's last
    char cause[MessageTextCapacity];  // what the diagnostics find behind a failure (diff/causes.h); empty for none
    // Filled in by the parent.
    bool timed_out;  // killed by the wall-clock guard
    int signal;      // the signal that ended the worker; 0 for none
    double seconds;  // from the worker's start to its end
};

enum class Result { Pass, Fail, Error, Timeout };

struct Judging {
    int64_t max_group;             // pixels the largest group of unmatched pixels may have and pass
    double max_unmatched;          // the share of unmatched drawn pixels that still passes, in percent
    bool trace;                    // traces are compared
    double timeout;                // seconds of processor time
    double wall_guard;             // seconds of the clock after which a worker is killed
    uint64_t max_steps;            // 0: no limit
    Rules rules;                   // --require and --forbid
    const CommandEntry* commands;  // the command table, for the rules' names
    bool hide_reference;           // nothing written shows the reference
    bool shapes;                   // each scene is also compared with its colours ignored
};

// Whether one scene's comparison fails: a group larger than allowed, a share
// unmatched above the one allowed, another background, or a quarter more
// ink than the reference's and more (lines drawn over and over).
bool scene_fails(const SceneComparison& picture, const Judging& judging);

// The share of a scene's ink that matched, from 0 to 1, lowered in
// proportion for ink beyond the reference's quarter more.
double scene_share(const SceneComparison& picture);

// Whether a limit stopped the run: steps, processor time or the clock.
bool stopped_by_limit(const Verdict& verdict);

Result result_of(const Verdict& verdict, const Judging& judging);
const char* result_name(Result result);

// The score from 0 to 1: 1 for a pass; otherwise the picture's share (below
// 1), halved for each kind of fault besides the picture's: an error or a
// limit, a broken rule, a differing trace. 0 for a program that was never
// run.
double score_of(const Verdict& verdict, const Judging& judging);

// "pass", or "fail: " and every reason, as one line without its line end.
std::string describe(const Verdict& verdict, const Judging& judging);

// The reasons alone: empty for a pass.
std::string reasons_of(const Verdict& verdict, const Judging& judging);

struct Marks;

// One JSON object on one line, without its line end; its score is the
// mark's share, and its items what each item came to.
std::string json_line(const char* file, const char* learner, const Verdict& verdict, const Judging& judging,
                      const Marks& marks);

// A JSON string: quotes, backslashes and control characters escaped, and any
// byte that is not part of valid UTF-8 taken as the Latin-1 character of its
// value, so that every line parses whatever the names in a program hold.
void append_json_string(std::string& out, const char* text);

// The unmatched pixels' share of all drawn pixels, in percent: 0 when none
// is drawn.
double unmatched_percent(int64_t unmatched, int64_t drawn);

// A colour as people read it: "light red (12)".
std::string colour_text(int number);

}  // namespace kospel
