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

// The byte offset in the text as given of each character of the latest
// loaded text (a CR LF pair's at its CR); and, when the loading stopped at a
// comment or at the size limit, the offset it stopped at, otherwise -1.
const int32_t* source_origins();
int32_t load_error_origin();

}  // namespace kospel
