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
    std::size_t delivered;       // bytes of the text taken so far, a held one not counted
    std::size_t char_start;      // the offset in the text of the last character's first byte
};

// Opens a file for reading; false when it cannot be opened, for any reason.
bool text_open_file(TextStream& stream, const char* path);

// Attaches a text held in memory; the bytes must outlive the reading.
void text_open_memory(TextStream& stream, const unsigned char* bytes, std::size_t size);

// The next character as an unsigned byte value, or EndOfText; char_start
// then tells where it began in the text (a CR LF read as LF begins at the CR).
int text_read_char(TextStream& stream);

void text_close(TextStream& stream);

}  // namespace kospel
