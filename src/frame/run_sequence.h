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

// What a harness may set for a run of a text in memory: the token budget as
// above, and a fixed seed for RAND, so that a program that draws random
// numbers gives the same run every time; without it the clock seeds RAND, as
// in the programs.
struct RunOptions {
    uint64_t token_budget = 0;
    bool fixed_seed = false;
    uint16_t seed = 0;
};
RunEnd run_source_text(const unsigned char* bytes, std::size_t size, Output& output, const RunOptions& options);

// Runs the named file (kospel.dat when file_name is nullptr) as run_sequence
// does, with a harness's options, and writes nothing itself: for a program
// that runs its file more than once and reports one of the runs.
RunEnd run_source_file(const char* file_name, Output& output, const RunOptions& options);

// Loads and prescans a source text held in memory without running it: what
// an editor can report before a run. Status 0 when the text would start to
// run; the offsets below then describe its loaded text.
RunEnd check_source_text(const unsigned char* bytes, std::size_t size);

// The text of the latest run as it was loaded: comments removed and white
// space reduced. Error places and event places index into it.
struct LoadedText {
    const char* text;
    int length;
};
LoadedText loaded_text();

// The byte offset in the original text (the file or the bytes in memory, as
// they were given) of the character at this index of the latest run's loaded
// text, such as RunEnd.where.start; the loaded length gives the offset of the
// text's end. -1 when that run loaded no such index: its error was found
// before any text was read (a file not found), or lies in no text. An error
// in a comment is placed at the comment. frame/source_place.h turns an offset
// into a line and a column.
int64_t source_offset_of(int loaded_index);

}  // namespace kospel
