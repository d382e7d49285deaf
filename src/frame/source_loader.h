// The source loader: reads the whole text of a program into its
// SourceBuffer, comments removed and runs of white space reduced, keeping
// where each character came from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/run.h"

namespace kospel {

// Where a program's text comes from: a named file, a text held in memory
// (which must outlive the load), or neither, for kospel.dat in the current
// folder.
struct Source {
    const char* path = nullptr;            // the file, or nullptr
    const unsigned char* bytes = nullptr;  // the text in memory, when in_memory
    std::size_t size = 0;
    bool in_memory = false;
};

constexpr Source file_source(const char* path) { return Source{path, nullptr, 0, false}; }
constexpr Source memory_source(const unsigned char* bytes, std::size_t size) {
    return Source{nullptr, bytes, size, true};
}
constexpr Source default_source() { return Source{}; }

// Reads the text into a program's loaded text, which must be the run's (the
// run's reading places the load's errors). Every failure stops the load
// through fatal_error; "File '%s' not found" quotes the name in full, in the
// run's long_message.
void load_text(Run& run, LoadedText& text, const Source& source);

// The byte offset in the original text of the character at this index of the
// run's loaded text; the loaded text's length gives the offset of its end. -1
// when the load holds no such index (nothing loaded, or an index past the
// end). After an error in a comment, the index the error is placed at gives
// the comment's place.
int64_t source_offset_of(const Run& run, int loaded_index);

}  // namespace kospel
