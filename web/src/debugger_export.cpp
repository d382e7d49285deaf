// What the page shows of its run where it stands, for a learner to follow
// it: the variables with what the last step changed, the subroutine calls
// open, the trace's last lines (or all of it, for Save trace); and the
// breakpoints it is to stop at. Read by the worker's script after a frame,
// from the Playground it passes.
#include <emscripten.h>

#include <limits>
#include <string>

#include "core/token_reader.h"
#include "playground.h"

namespace kospel {
namespace {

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
EMSCRIPTEN_KEEPALIVE int kospel_variable_count(Playground* p) { return p->session.run().variable_count; }
EMSCRIPTEN_KEEPALIVE const char* kospel_variable_name(Playground* p, int entry) {
    return variable_name(p->session.run(), entry);
}
EMSCRIPTEN_KEEPALIVE int kospel_variable_value(Playground* p, int entry) {
    return variable_value(p->session.run(), entry);
}
EMSCRIPTEN_KEEPALIVE const uint8_t* kospel_variables_changed(Playground* p) { return p->session.variables_changed(); }

// The subroutine calls open, the outermost first: where the name of each
// call stands in the loaded text.
EMSCRIPTEN_KEEPALIVE int kospel_call_depth(Playground* p) { return p->session.run().call_depth; }
EMSCRIPTEN_KEEPALIVE int kospel_call_end(Playground* p, int depth) { return p->session.run().CallStack[depth]; }
EMSCRIPTEN_KEEPALIVE int kospel_call_start(Playground* p, int depth) {
    const Run& run = p->session.run();
    return token_start_before(run.text, run.CallStack[depth]);
}

// The drawing colour, and where the next action starts in the loaded text
// (-1 at its end).
EMSCRIPTEN_KEEPALIVE int kospel_drawing_colour(Playground* p) { return p->session.run().drawing_colour; }
EMSCRIPTEN_KEEPALIVE int kospel_next_action(Playground* p) { return p->session.next_action_start(); }

// Makes the trace up to where the run stands: its last max_lines lines
// within max_bytes, replayed from at most max_back steps back (0: from as
// far back as they need). Returns its length; kospel_trace_text() is the
// text and kospel_trace_from_start() whether it is the whole trace.
EMSCRIPTEN_KEEPALIVE int kospel_trace(Playground* p, double max_lines, double max_bytes, double max_back) {
    p->asked_trace = p->session.trace(to_size(max_lines), to_size(max_bytes), static_cast<uint64_t>(max_back));
    return static_cast<int>(p->asked_trace.text.size());
}
EMSCRIPTEN_KEEPALIVE const char* kospel_trace_text(Playground* p) { return p->asked_trace.text.data(); }
EMSCRIPTEN_KEEPALIVE int kospel_trace_from_start(Playground* p) { return p->asked_trace.from_start ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void kospel_trace_forget(Playground* p) { p->asked_trace = TracePart{std::string(), false}; }

// Breakpoints: none, then the loaded text's indices that stand on each
// breakpoint's line.
EMSCRIPTEN_KEEPALIVE void kospel_clear_breakpoints(Playground* p) { p->session.clear_breakpoints(); }
EMSCRIPTEN_KEEPALIVE void kospel_set_breakpoint(Playground* p, int loaded_index, int line) {
    p->session.set_breakpoint(loaded_index, line);
}

}  // extern "C"
