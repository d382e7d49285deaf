// What the page shows of its run where it stands, for a learner to follow
// it: the variables with what the last step changed, the subroutine calls
// open, the trace's last lines (or all of it, for Save trace); and the
// breakpoints it is to stop at. Read by the worker's script after a frame.
#include <emscripten.h>

#include <limits>
#include <string>

#include "playground.h"

namespace kospel {
namespace {

// The trace asked for last, kept until the script has read it.
TracePart& asked_trace() {
    static TracePart part{std::string(), false};
    return part;
}

bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A count from the script, which may be larger than a size holds here.
std::size_t to_size(double count) {
    constexpr auto most = static_cast<double>(std::numeric_limits<std::size_t>::max());
    return count <= 0 ? 0 : count >= most ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(count);
}

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// The variables in the order they were made: their names as written in the
// ASSIGN that made each, their values, and what the last step did to each
// (kospel_variables_changed: 0 nothing, 1 changed its value, 2 made it).
EMSCRIPTEN_KEEPALIVE int kospel_variable_count() { return page_session().run().variable_count; }
EMSCRIPTEN_KEEPALIVE const char* kospel_variable_name(int entry) { return variable_name(page_session().run(), entry); }
EMSCRIPTEN_KEEPALIVE int kospel_variable_value(int entry) { return variable_value(page_session().run(), entry); }
EMSCRIPTEN_KEEPALIVE const uint8_t* kospel_variables_changed() { return page_session().variables_changed(); }

// The subroutine calls open, the outermost first: where the name of each
// call stands in the loaded text.
EMSCRIPTEN_KEEPALIVE int kospel_call_depth() { return page_session().run().call_depth; }
EMSCRIPTEN_KEEPALIVE int kospel_call_end(int depth) { return page_session().run().CallStack[depth]; }
EMSCRIPTEN_KEEPALIVE int kospel_call_start(int depth) {
    const Run& run = page_session().run();
    int start = run.CallStack[depth];
    while (start > 0 && !is_white(loaded(run).SourceBuffer[start - 1])) --start;
    return start;
}

// The drawing colour, and where the next action starts in the loaded text
// (-1 at its end).
EMSCRIPTEN_KEEPALIVE int kospel_drawing_colour() { return page_session().run().drawing_colour; }
EMSCRIPTEN_KEEPALIVE int kospel_next_action() { return page_session().next_action_start(); }

// Makes the trace up to where the run stands: its last max_lines lines
// within max_bytes, replayed from at most max_back steps back (0: from as
// far back as they need). Returns its length; kospel_trace_text() is the
// text and kospel_trace_from_start() whether it is the whole trace.
EMSCRIPTEN_KEEPALIVE int kospel_trace(double max_lines, double max_bytes, double max_back) {
    asked_trace() = page_session().trace(to_size(max_lines), to_size(max_bytes), static_cast<uint64_t>(max_back));
    return static_cast<int>(asked_trace().text.size());
}
EMSCRIPTEN_KEEPALIVE const char* kospel_trace_text() { return asked_trace().text.data(); }
EMSCRIPTEN_KEEPALIVE int kospel_trace_from_start() { return asked_trace().from_start ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void kospel_trace_forget() { asked_trace() = TracePart{std::string(), false}; }

// Breakpoints: none, then the loaded text's indices that stand on each
// breakpoint's line.
EMSCRIPTEN_KEEPALIVE void kospel_clear_breakpoints() { page_session().clear_breakpoints(); }
EMSCRIPTEN_KEEPALIVE void kospel_set_breakpoint(int loaded_index, int line) {
    page_session().set_breakpoint(loaded_index, line);
}

}  // extern "C"
