// A place in a program's original text as its user finds it in an editor:
// a line and a column, from a byte offset (see source_offset_of).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kospel {

struct SourcePlace {
    int64_t line;    // from 1; a LF ends a line, a CR LF pair too
    int64_t column;  // from 1, in characters: a UTF-8 sequence is one, a tab one
};

// The place of the byte at offset in the text; an offset at or past the end
// gives the place behind the last character. {0, 0} for a negative offset.
SourcePlace source_place_of(const unsigned char* bytes, std::size_t size, int64_t offset);

}  // namespace kospel
