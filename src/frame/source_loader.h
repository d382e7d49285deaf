// The first phase of a run: loads the whole text into the SourceBuffer,
// comments removed and runs of white space reduced, then prepares the display
// and the turtle.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kospel {

// Where the text comes from: a named file, or a text held in memory (which
// must outlive the run). Without either, load_source reads kospel.dat.
// False when the file cannot be opened.
bool open_source_file(const char* path);
void open_source_memory(const unsigned char* bytes, std::size_t size);

// Lets go of the source, if it is still open; safe at any time.
void close_source();

void load_source();

// Where RAND's seed comes from at the following loads: the clock's seconds,
// as a user's run has it, or a fixed value a harness gives so that its runs
// repeat.
void seed_from_clock();
void seed_fixed(uint16_t seed);

// The byte offset in the original text of the character at this index of the
// loaded text; the loaded text's length gives the offset of its end. -1 when
// the latest load holds no such index (nothing loaded, or an index past the
// end). After an error in a comment, the index the error is placed at gives
// the comment's place.
int64_t loaded_offset(int loaded_index);

}  // namespace kospel
