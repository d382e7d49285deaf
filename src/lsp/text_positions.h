// Places in a document as the editor's protocol counts them: lines from 0,
// characters in UTF-16 code units; to and from byte offsets in the UTF-8 text
// and the language's own 1-based lines and columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kospel {

struct LspPosition {
    int64_t line;       // from 0; LF, CR LF and a lone CR each end a line, as editors count them
    int64_t character;  // from 0, in UTF-16 code units: two for a character outside the BMP
};

struct LspRange {
    LspPosition start;
    LspPosition end;
};

// The position of the byte at offset; an offset past the end gives the end.
// An offset inside a UTF-8 sequence (or a CR LF pair) counts as the start of
// that character (or of the line end).
LspPosition position_of_offset(std::string_view text, std::size_t offset);

// The byte offset of a position. A line past the last gives the text's end;
// a character past its line's end gives the line's end (before its line
// break), and one inside a surrogate pair the start of its character, as
// clients expect a server to treat positions it cannot take exactly.
std::size_t offset_of_position(std::string_view text, LspPosition position);

// The byte offset of the language's place (line and column from 1; a column
// counts a UTF-8 sequence as one, a tab as one, and only LF ends its lines).
std::size_t offset_of_place(std::string_view text, int64_t line, int64_t column);

// The starts of a text's lines, for the positions of many offsets at once.
class LineIndex {
public:
    explicit LineIndex(std::string_view text);
    LspPosition position(std::size_t offset) const;
    LspRange range(std::size_t begin, std::size_t end) const { return LspRange{position(begin), position(end)}; }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;  // the offset where each line starts
};

// UTF-16 code units of the UTF-8 sequence whose lead byte this is: 2 for a
// four-byte sequence, 0 for a continuation byte, 1 otherwise (a stray byte
// stands for one replacement character).
constexpr int utf16_units_of_lead(unsigned char byte) {
    if ((byte & 0xC0) == 0x80) return 0;
    return byte >= 0xF0 ? 2 : 1;
}

}  // namespace kospel
