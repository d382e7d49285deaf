// The entry points the worker script calls: one run of a program text with
// the page's output, a check of a text without running it, and what the page
// asks about the latest run or check afterwards.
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

// Loads and prescans the text without running it; 1 when that finds an error.
EMSCRIPTEN_KEEPALIVE int kospel_check(const unsigned char* bytes, int size) {
    LastEnd = check_source_text(bytes, static_cast<std::size_t>(size));
    return LastEnd.status;
}

// The message of the last run that ended with status 1.
EMSCRIPTEN_KEEPALIVE const char* kospel_message() { return LastEnd.message != nullptr ? LastEnd.message : ""; }

// Where in the loaded text the error was found: the token being read, up to
// the read position.
EMSCRIPTEN_KEEPALIVE int kospel_error_start() { return LastEnd.where.start; }
EMSCRIPTEN_KEEPALIVE int kospel_error_end() { return LastEnd.where.end; }

// Where the worker's script writes the page's speed setting.
EMSCRIPTEN_KEEPALIVE int* kospel_event_delay_address() { return &EventDelay; }

// The loaded text, comments removed and white space reduced, and the byte
// offset in the program as given of the character at an index of it (-1 for
// none); a program is far shorter than an int's range.
EMSCRIPTEN_KEEPALIVE const char* kospel_loaded_text() { return loaded_text().text; }
EMSCRIPTEN_KEEPALIVE int kospel_loaded_length() { return loaded_text().length; }
EMSCRIPTEN_KEEPALIVE int kospel_source_offset(int loaded_index) {
    return static_cast<int>(source_offset_of(loaded_index));
}

}  // extern "C"
