// A source text read one character at a time in text mode: a CR LF pair reads
// as one LF, and a Ctrl-Z ends the text whatever follows, so a program saved
// with either kind of line end, or with an end-of-file mark, reads the same.
// Reads from a file or from memory.
#pragma once

#include <cstddef>
#include <cstdio>

namespace kospel {

constexpr int EndOfText = -1;

struct TextStream {
    std::FILE* file;             // open file, or nullptr
    const unsigned char* bytes;  // in-memory text, when file is nullptr
    std::size_t size;            // bytes in the in-memory text
    std::size_t at;              // next in-memory byte
    int held;                    // a byte read ahead after a CR, or EndOfText
    bool has_held;               // whether held is in use
    bool ended;                  // a Ctrl-Z or the end was met: nothing more
    bool open;                   // a file or a memory text is attached
    std::size_t consumed;        // bytes taken from the file or memory so far
    std::size_t held_offset;     // the byte offset of held
    std::size_t offset;          // the byte offset of the character last read
};

// Opens a file for reading; false when it cannot be opened, for any reason.
bool text_open_file(TextStream& stream, const char* path);

// Attaches a text held in memory; the bytes must outlive the reading.
void text_open_memory(TextStream& stream, const unsigned char* bytes, std::size_t size);

// The next character as an unsigned byte value, or EndOfText. Its byte offset
// in the original text is then in stream.offset: the CR of a CR LF pair read
// as one LF, the end of the text after EndOfText. An error can so be shown
// where its user sees it, though the loader drops comments and white space.
int text_read_char(TextStream& stream);

void text_close(TextStream& stream);

}  // namespace kospel
