// The entry points the worker script calls: one run of a program text with
// the page's output, and what the page asks about the run afterwards.
#include <emscripten.h>

#include "core/run_state.h"
#include "frame/run_sequence.h"
#include "page_output.h"

namespace {

// Static: the screen and the trace buffer are large, and nothing is allocated
// for a run.
PageOutput Page;
const char* Message = "";

}  // namespace

extern "C" {

// Runs the program text and returns the exit status, 0 or 1, as the programs
// give it. The last picture is shown whatever the end.
EMSCRIPTEN_KEEPALIVE int kospel_run(const unsigned char* bytes, int size) {
    Message = "";
    const int status = run_source_text(bytes, static_cast<std::size_t>(size), Page, &Message);
    Page.present_final();
    return status;
}

// The message of the last run that ended with status 1.
EMSCRIPTEN_KEEPALIVE const char* kospel_message() { return Message; }

// The read position in the loaded text when the run ended.
EMSCRIPTEN_KEEPALIVE int kospel_position() { return State.position; }

// Where the worker's script writes the page's speed setting.
EMSCRIPTEN_KEEPALIVE int* kospel_event_delay_address() { return &EventDelay; }

// The loaded text, comments removed and white space reduced.
EMSCRIPTEN_KEEPALIVE const char* kospel_loaded_text() { return State.SourceBuffer; }
EMSCRIPTEN_KEEPALIVE int kospel_loaded_length() { return State.last_index + 1; }

}  // extern "C"
