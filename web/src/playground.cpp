// The entry points the worker script calls to drive the page's run. The
// script makes one Playground when the module starts and passes it to each
// of them. A run is started, then advanced by the script a number of steps
// at a time (or an event at a time when watched), between which it shows
// frames and answers the page (a pause, a step, a key for WAIT, a move on
// the timeline); then ended, after which it can still be shown at any step
// it reached. A check loads a text without running it. What the page asks
// about the latest run or check afterwards.
#include "playground.h"

#include <emscripten.h>

#include <cstddef>
#include <type_traits>

#include "core/token_reader.h"
#include "draw/palette.h"
#include "frame/run_sequence.h"

namespace kospel {
namespace {

// A stretch of the loaded text, or of the program as given: [start, end);
// -1 for none.
struct Span {
    int start;
    int end;
};

// The byte offset in the program as given of a loaded character, or -1.
int origin_of(const Run& run, int loaded_index) { return static_cast<int>(source_offset_of(run, loaded_index)); }

// The loaded range [start, end) as byte offsets in the program: from the
// first character's first byte to the byte after the last character's (the
// page widens it to whole characters). An empty range stands for the place
// it points at, one byte long.
Span origin_range(const Run& run, Span loaded) {
    if (loaded.start < 0) return Span{-1, -1};
    const int from = origin_of(run, loaded.start);
    if (from < 0) return Span{-1, -1};
    if (loaded.end <= loaded.start) return Span{from, from + 1};
    const int last = origin_of(run, loaded.end - 1);
    return last < 0 ? Span{from, from + 1} : Span{from, last + 1};
}

// The frame's fields as JSON: each name with its byte offset and its type,
// in the words of a DataView ("Float64", "Uint32", "Int32").
template <typename T>
constexpr const char* view_type() {
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>,
                  "a frame's field is a double or a 32-bit integer");
    if constexpr (std::is_same_v<T, double>) {
        return "Float64";
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return "Uint32";
    } else {
        return "Int32";
    }
}

std::string frame_layout() {
    std::string json = "{";
#define KOSPEL_FRAME_ENTRY(name, type)                                                                                \
    json += std::string(json.size() > 1 ? "," : "") + "\"" #name "\":[" + std::to_string(offsetof(PageFrame, name)) + \
            ",\"" + view_type<type>() + "\"]";
    KOSPEL_FRAME_FIELDS(KOSPEL_FRAME_ENTRY)
#undef KOSPEL_FRAME_ENTRY
    return json + "}";
}

// A module address as the script reads it; the module's memory is 32-bit.
uint32_t address_of(const void* at) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)); }

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// The page's side of the module, made once by the script; it lives as long
// as the worker.
EMSCRIPTEN_KEEPALIVE Playground* kospel_playground() {
    auto* made = new Playground();
    made->frame_layout = frame_layout();
    return made;
}
EMSCRIPTEN_KEEPALIVE const char* kospel_frame_layout(const Playground* p) { return p->frame_layout.c_str(); }

// Starts a run of the program text with RAND's seed: the loader and the
// prescan. Returns 1 when the run has already failed, which kospel_end then
// tells.
EMSCRIPTEN_KEEPALIVE int kospel_start(Playground* p, const unsigned char* bytes, int size, int seed) {
    p->session_end = RunEnd{0, nullptr, {0, 0}};
    const bool started = p->session.start(bytes, static_cast<std::size_t>(size), static_cast<uint16_t>(seed));
    p->latest = &p->session.run();
    p->latest_end = &p->session_end;
    return started ? 0 : 1;
}

// Runs on for at most steps steps, or, watched, until the next event; with
// first_free, the first step is taken even on a breakpoint's line. Returns
// how the run stopped: 0 finished, 1 waiting for a key, 2 the steps taken,
// 3 failed, 4 at a breakpoint.
EMSCRIPTEN_KEEPALIVE int kospel_advance(Playground* p, double steps, int watched, int first_free) {
    return static_cast<int>(p->session.advance(static_cast<uint64_t>(steps), watched != 0, first_free != 0));
}

// The step the run stands at, and the furthest it has reached; whether it
// has ended where it stands.
EMSCRIPTEN_KEEPALIVE double kospel_steps(Playground* p) { return static_cast<double>(p->session.run().steps_taken); }
EMSCRIPTEN_KEEPALIVE double kospel_horizon(const Playground* p) { return static_cast<double>(p->session.horizon()); }
EMSCRIPTEN_KEEPALIVE int kospel_ended(Playground* p) { return p->session.run().ended ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int kospel_seed(const Playground* p) { return p->session.seed(); }

// The run as it was at a step it has reached.
EMSCRIPTEN_KEEPALIVE void kospel_seek(Playground* p, double step) { p->session.seek(static_cast<uint64_t>(step)); }

// The step that Step back goes to.
EMSCRIPTEN_KEEPALIVE double kospel_previous_event(Playground* p) {
    return static_cast<double>(p->session.previous_event_step());
}

// Fills the frame of the screen as it is, with the turtle, marked with the
// action taken last (before the first step, the first action), or with
// nothing for the final frame of a run that has ended; returns it, for the
// script to read in one go.
EMSCRIPTEN_KEEPALIVE const PageFrame* kospel_present(Playground* p, int final_frame) {
    PageSession& session = p->session;
    const Run& run = session.run();
    const Screen& screen = session.screen();
    PageFrame& frame = p->frame;
    for (int i = 0; i < ScreenColours; ++i) {
        const Rgb rgb = screen.palette_rgb(i);
        frame.palette_levels[3 * i] = rgb.red;
        frame.palette_levels[3 * i + 1] = rgb.green;
        frame.palette_levels[3 * i + 2] = rgb.blue;
    }
    Span mark{-1, -1};
    if (final_frame == 0) {
        if (run.steps_taken == 0) {
            const int next = session.next_action_start();
            mark = Span{next, token_end_from(run.text, next)};
        } else {
            mark = Span{run.reading.action_start, token_end_from(run.text, run.reading.token_start)};
        }
    }
    const Span place = origin_range(run, mark);
    frame.step = static_cast<double>(run.steps_taken);
    frame.horizon = static_cast<double>(session.horizon());
    frame.pixels = address_of(screen.pixels());
    frame.pixel_count = static_cast<uint32_t>(ScreenWidth * ScreenHeight);
    frame.palette = address_of(frame.palette_levels);
    frame.palette_bytes = static_cast<uint32_t>(sizeof frame.palette_levels);
    const TurtleState& t = run.turtle;
    frame.x = t.x;
    frame.y = t.y;
    frame.heading = t.heading;
    frame.pen_down = t.pen_down;
    frame.mark_from = place.start;
    frame.mark_to = place.end;
    return &frame;
}

// Ends the run (stopped, finished or failed) and returns its exit status, 0
// or 1, as the programs give it. The run can still be shown at its steps.
EMSCRIPTEN_KEEPALIVE int kospel_end(Playground* p) {
    p->session_end = end_run(p->session.run());
    return p->session_end.status;
}

// Loads and prescans the text without running it; 1 when that finds an error.
EMSCRIPTEN_KEEPALIVE int kospel_check(Playground* p, const unsigned char* bytes, int size) {
    CheckRun& c = p->check;
    c.end = check_text(*c.run, bytes, static_cast<std::size_t>(size));
    p->latest = c.run.get();
    p->latest_end = &c.end;
    return c.end.status;
}

// The message of the latest run or check that ended with status 1.
EMSCRIPTEN_KEEPALIVE const char* kospel_message(const Playground* p) {
    return p->latest_end != nullptr && p->latest_end->message != nullptr ? p->latest_end->message : "";
}

// Where in the loaded text the error was found: the token being read, up to
// the read position.
EMSCRIPTEN_KEEPALIVE int kospel_error_start(const Playground* p) {
    return p->latest_end != nullptr ? p->latest_end->where.start : 0;
}
EMSCRIPTEN_KEEPALIVE int kospel_error_end(const Playground* p) {
    return p->latest_end != nullptr ? p->latest_end->where.end : 0;
}

// The loaded text, comments removed and white space reduced, and the byte
// offset in the program as given of the character at an index of it (-1 for
// none); a program is far shorter than an int's range.
EMSCRIPTEN_KEEPALIVE const char* kospel_loaded_text(const Playground* p) { return loaded_text(p->latest_run()).text; }
EMSCRIPTEN_KEEPALIVE int kospel_loaded_length(const Playground* p) { return loaded_text(p->latest_run()).length; }
EMSCRIPTEN_KEEPALIVE int kospel_source_offset(const Playground* p, int loaded_index) {
    return origin_of(p->latest_run(), loaded_index);
}

}  // extern "C"
