// The entry points the worker script calls. A run is started, then resumed
// by the script a number of steps at a time, between which it shows frames
// and answers the page (a pause, a step, a key for WAIT); then ended. A check
// loads a text without running it. What the page asks about the latest run
// or check afterwards.
#include "playground.h"

#include <emscripten.h>

#include <memory>

#include "draw/palette.h"
#include "frame/run_sequence.h"
#include "page_output.h"

namespace kospel {
namespace {

// Everything a page's run needs, made once when the module starts, so that
// nothing is allocated for a run.
struct PageRun {
    PageTraceSink sink;
    TraceOutput trace{sink, Delivery::Buffered};
    Screen screen;
    HeadlessDisplay display;  // the page shows the screen itself, at every frame
    DrawOutput draw{screen, display};
    PageOutput output{trace, draw};
    std::unique_ptr<Run> run = make_run(output);
    RunEnd end = {0, nullptr, {0, 0}};
};

// A check's run, with nothing to tell.
struct CheckRun {
    SilentOutput output;
    std::unique_ptr<Run> run = make_run(output);
    RunEnd end = {0, nullptr, {0, 0}};
};

PageRun& page() {
    static const auto made = std::make_unique<PageRun>();
    return *made;
}

CheckRun& checks() {
    static const auto made = std::make_unique<CheckRun>();
    return *made;
}

// The run or check the page asks about: the latest one.
const Run* Latest = nullptr;
const RunEnd* LatestEnd = nullptr;

}  // namespace

const Run& latest_run() { return Latest != nullptr ? *Latest : *checks().run; }

}  // namespace kospel

using namespace kospel;

extern "C" {

// Starts a run of the program text: the loader and the prescan. Returns 1
// when the run has already failed, which kospel_end then tells.
EMSCRIPTEN_KEEPALIVE int kospel_start(const unsigned char* bytes, int size) {
    PageRun& p = page();
    p.output.forget();
    p.end = RunEnd{0, nullptr, {0, 0}};
    start_run(*p.run, memory_source(bytes, static_cast<std::size_t>(size)));
    Latest = p.run.get();
    LatestEnd = &p.end;
    return p.run->ended ? 1 : 0;
}

// Runs at most steps steps and returns how the run stopped: 0 finished,
// 1 waiting for a key, 2 the steps taken, 3 failed.
EMSCRIPTEN_KEEPALIVE int kospel_resume(int steps) {
    return static_cast<int>(resume(*page().run, static_cast<uint64_t>(steps)));
}

// Events the run has made so far.
EMSCRIPTEN_KEEPALIVE double kospel_events() { return static_cast<double>(page().output.events()); }

// Hands the page the trace written so far and a frame of the screen as it is,
// marked with the latest event's place, or with none for the final frame.
EMSCRIPTEN_KEEPALIVE void kospel_present(int final_frame) {
    PageRun& p = page();
    flush_run(*p.run);
    uint8_t palette[ScreenColours * 3];
    for (int i = 0; i < ScreenColours; ++i) {
        const Rgb rgb = p.screen.palette_rgb(i);
        palette[3 * i] = rgb.red;
        palette[3 * i + 1] = rgb.green;
        palette[3 * i + 2] = rgb.blue;
    }
    const TurtleState& t = p.output.turtle();
    bridge_present(p.screen.pixels(), palette, t.x, t.y, t.heading, t.pen_down,
                   final_frame != 0 ? FrameMark{-1, -1} : p.output.mark());
}

// Ends the run (stopped, finished or failed) and returns its exit status, 0
// or 1, as the programs give it.
EMSCRIPTEN_KEEPALIVE int kospel_end() {
    PageRun& p = page();
    p.end = end_run(*p.run);
    return p.end.status;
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
