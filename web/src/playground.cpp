// The entry points the worker script calls: one run of a program text with
// the page's output, and what the page asks about the run afterwards.
#include <emscripten.h>

#include "frame/run_sequence.h"
#include "page_output.h"

namespace kospel {
namespace {

// Static: the screen and the trace buffer are large, and nothing is allocated
// for a run.
PageOutput Page;
RunEnd LastEnd = {0, nullptr, {0, 0}};

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// Runs the program text and returns the exit status, 0 or 1, as the programs
// give it. The last picture is shown whatever the end.
EMSCRIPTEN_KEEPALIVE int kospel_run(const unsigned char* bytes, int size) {
    LastEnd = run_source_text(bytes, static_cast<std::size_t>(size), Page);
    Page.present_final();
    return LastEnd.status;
}

// The message of the last run that ended with status 1.
EMSCRIPTEN_KEEPALIVE const char* kospel_message() { return LastEnd.message != nullptr ? LastEnd.message : ""; }

// The read position in the loaded text when the error was found.
EMSCRIPTEN_KEEPALIVE int kospel_position() { return LastEnd.where.end; }

// Where the worker's script writes the page's speed setting.
EMSCRIPTEN_KEEPALIVE int* kospel_event_delay_address() { return &EventDelay; }

// The loaded text, comments removed and white space reduced.
EMSCRIPTEN_KEEPALIVE const char* kospel_loaded_text() { return loaded_text().text; }
EMSCRIPTEN_KEEPALIVE int kospel_loaded_length() { return loaded_text().length; }

}  // extern "C"
