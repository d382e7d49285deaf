// The first phase of a run: loads the whole text into the SourceBuffer,
// comments removed and runs of white space reduced, then prepares the display
// and the turtle.
#pragma once

#include <cstddef>

namespace kospel {

// Where the text comes from: a named file, or a text held in memory (which
// must outlive the run). Without either, load_source reads kospel.dat.
// False when the file cannot be opened.
bool open_source_file(const char* path);
void open_source_memory(const unsigned char* bytes, std::size_t size);

// Lets go of the source, if it is still open; safe at any time.
void close_source();

void load_source();

}  // namespace kospel
