// The entry points the worker script calls to drive the page's run. A run is
// started, then advanced by the script a number of steps at a time (or an
// event at a time when watched), between which it shows frames and answers
// the page (a pause, a step, a key for WAIT, a move on the timeline); then
// ended, after which it can still be shown at any step it reached. A check
// loads a text without running it. What the page asks about the latest run
// or check afterwards.
#include "playground.h"

#include <emscripten.h>

#include <memory>

#include "draw/palette.h"
#include "frame/run_sequence.h"
#include "page_bridge.h"

namespace kospel {
namespace {

// A check's run, with nothing to tell.
struct CheckRun {
    SilentOutput output;
    std::unique_ptr<Run> run = make_run(output);
    RunEnd end = {0, nullptr, {0, 0}};
};

CheckRun& checks() {
    static const auto made = std::make_unique<CheckRun>();
    return *made;
}

// The run or check the page asks about: the latest one.
const Run* Latest = nullptr;
RunEnd PageEnd = {0, nullptr, {0, 0}};
const RunEnd* LatestEnd = nullptr;

bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The index just behind the token that starts at index.
int token_end(const Run& run, int index) {
    const int last = loaded(run).last_index;
    while (index >= 0 && index <= last && !is_white(loaded(run).SourceBuffer[index])) ++index;
    return index;
}

}  // namespace

PageSession& page_session() {
    static const auto made = std::make_unique<PageSession>();
    return *made;
}

const Run& latest_run() { return Latest != nullptr ? *Latest : *checks().run; }

}  // namespace kospel

using namespace kospel;

extern "C" {

// Starts a run of the program text with RAND's seed: the loader and the
// prescan. Returns 1 when the run has already failed, which kospel_end then
// tells.
EMSCRIPTEN_KEEPALIVE int kospel_start(const unsigned char* bytes, int size, int seed) {
    PageSession& session = page_session();
    PageEnd = RunEnd{0, nullptr, {0, 0}};
    const bool started = session.start(bytes, static_cast<std::size_t>(size), static_cast<uint16_t>(seed));
    Latest = &session.run();
    LatestEnd = &PageEnd;
    return started ? 0 : 1;
}

// Runs on for at most steps steps, or, watched, until the next event; with
// first_free, the first step is taken even on a breakpoint's line. Returns
// how the run stopped: 0 finished, 1 waiting for a key, 2 the steps taken,
// 3 failed, 4 at a breakpoint.
EMSCRIPTEN_KEEPALIVE int kospel_advance(double steps, int watched, int first_free) {
    return static_cast<int>(page_session().advance(static_cast<uint64_t>(steps), watched != 0, first_free != 0));
}

// The step the run stands at, and the furthest it has reached; whether it
// has ended where it stands.
EMSCRIPTEN_KEEPALIVE double kospel_steps() { return static_cast<double>(page_session().run().steps_taken); }
EMSCRIPTEN_KEEPALIVE double kospel_horizon() { return static_cast<double>(page_session().horizon()); }
EMSCRIPTEN_KEEPALIVE int kospel_ended() { return page_session().run().ended ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int kospel_seed() { return page_session().seed(); }

// The run as it was at a step it has reached.
EMSCRIPTEN_KEEPALIVE void kospel_seek(double step) { page_session().seek(static_cast<uint64_t>(step)); }

// The step that Step back goes to.
EMSCRIPTEN_KEEPALIVE double kospel_previous_event() {
    return static_cast<double>(page_session().previous_event_step());
}

// Hands the page a frame of the screen as it is, with the turtle, and marked
// with the action taken last (before the first step, the first action), or
// with nothing for the final frame of a run that has ended.
EMSCRIPTEN_KEEPALIVE void kospel_present(int final_frame) {
    PageSession& session = page_session();
    const Run& run = session.run();
    const Screen& screen = session.screen();
    uint8_t palette[ScreenColours * 3];
    for (int i = 0; i < ScreenColours; ++i) {
        const Rgb rgb = screen.palette_rgb(i);
        palette[3 * i] = rgb.red;
        palette[3 * i + 1] = rgb.green;
        palette[3 * i + 2] = rgb.blue;
    }
    FrameMark mark{-1, -1};
    if (final_frame == 0) {
        if (run.steps_taken == 0) {
            const int next = session.next_action_start();
            mark = FrameMark{next, token_end(run, next)};
        } else {
            mark = FrameMark{run.reading.action_start, token_end(run, run.reading.token_start)};
        }
    }
    const TurtleState& t = run.turtle;
    bridge_present(screen.pixels(), palette, t.x, t.y, t.heading, t.pen_down, mark);
}

// Ends the run (stopped, finished or failed) and returns its exit status, 0
// or 1, as the programs give it. The run can still be shown at its steps.
EMSCRIPTEN_KEEPALIVE int kospel_end() {
    PageEnd = end_run(page_session().run());
    return PageEnd.status;
}

// Loads and prescans the text without running it; 1 when that finds an error.
EMSCRIPTEN_KEEPALIVE int kospel_check(const unsigned char* bytes, int size) {
    CheckRun& c = checks();
    c.end = check_text(*c.run, bytes, static_cast<std::size_t>(size));
    Latest = c.run.get();
    LatestEnd = &c.end;
    return c.end.status;
}

// The message of the latest run or check that ended with status 1.
EMSCRIPTEN_KEEPALIVE const char* kospel_message() {
    return LatestEnd != nullptr && LatestEnd->message != nullptr ? LatestEnd->message : "";
}

// Where in the loaded text the error was found: the token being read, up to
// the read position.
EMSCRIPTEN_KEEPALIVE int kospel_error_start() { return LatestEnd != nullptr ? LatestEnd->where.start : 0; }
EMSCRIPTEN_KEEPALIVE int kospel_error_end() { return LatestEnd != nullptr ? LatestEnd->where.end : 0; }

// The loaded text, comments removed and white space reduced, and the byte
// offset in the program as given of the character at an index of it (-1 for
// none); a program is far shorter than an int's range.
EMSCRIPTEN_KEEPALIVE const char* kospel_loaded_text() { return Latest != nullptr ? loaded_text(*Latest).text : ""; }
EMSCRIPTEN_KEEPALIVE int kospel_loaded_length() { return Latest != nullptr ? loaded_text(*Latest).length : 0; }
EMSCRIPTEN_KEEPALIVE int kospel_source_offset(int loaded_index) {
    return Latest != nullptr ? static_cast<int>(source_offset_of(*Latest, loaded_index)) : -1;
}

}  // extern "C"
