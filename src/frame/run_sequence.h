// The run sequence: from the command line to the exit status. Each program is
// this sequence with one Output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/events.h"

namespace kospel {

class Output;

// How a run ended.
struct RunEnd {
    int status;           // 0 after a normal run or one its user closed, 1 after an error
    const char* message;  // the error's message when status is 1, otherwise nullptr
    SourceSpan where;     // where in the loaded text the error was found
};

// Runs the program named by argv[1], or kospel.dat when there is none, and
// returns the exit status: 0 after a normal run, 1 after an error, whose
// message has then been written to the standard error stream.
int run_sequence(int argc, char** argv, Output& output);

// Runs a source text held in memory, read under the same text-mode rules as a
// file, and writes nothing itself: the message stays in the result. A
// non-zero token budget stops a run once it has read that many tokens, with
// TokenBudgetMessage, for harnesses that cannot wait for an endless loop.
RunEnd run_source_text(const unsigned char* bytes, std::size_t size, Output& output, uint64_t token_budget = 0);

// Loads and prescans a source text held in memory without running it: what
// an editor can report before a run. Status 0 when the text would start to run.
RunEnd check_source_text(const unsigned char* bytes, std::size_t size, Output& output);

// The text of the latest run as it was loaded: comments removed and white
// space reduced. Error places and event places index into it; origins maps
// them back to the text as given, error_origin places an error of the
// loading itself there (an unclosed or nested comment, a text too long).
struct LoadedText {
    const char* text;
    int length;
    const int32_t* origins;  // byte offset in the given text of each of the length characters
    int32_t error_origin;    // -1 unless the loading stopped with an error
};
LoadedText loaded_text();

}  // namespace kospel
