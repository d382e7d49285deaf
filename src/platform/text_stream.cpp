// Text-mode reading of a source file or an in-memory text.
#include "platform/text_stream.h"

namespace kospel {

namespace {

constexpr int CtrlZ = 0x1A;

// The next byte with its offset in *offset.
int read_raw(TextStream& stream, std::size_t* offset) {
    if (stream.has_held) {
        stream.has_held = false;
        *offset = stream.held_offset;
        return stream.held;
    }
    *offset = stream.consumed;
    int c = EndOfText;
    if (stream.file != nullptr) {
        const int got = std::getc(stream.file);
        if (got != EOF) c = got;
    } else if (stream.at < stream.size) {
        c = stream.bytes[stream.at++];
    }
    if (c != EndOfText) ++stream.consumed;
    return c;
}

}  // namespace

bool text_open_file(TextStream& stream, const char* path) {
    stream = TextStream{};
    stream.file = std::fopen(path, "rb");
    if (stream.file == nullptr) return false;
    // A directory opens on Linux but cannot be read; treat it like a file that
    // is not there, as any other failure to open.
    int c = std::getc(stream.file);
    if (c == EOF && std::ferror(stream.file)) {
        std::fclose(stream.file);
        stream.file = nullptr;
        return false;
    }
    if (c != EOF) {
        stream.held = c;
        stream.held_offset = 0;
        stream.has_held = true;
        stream.consumed = 1;
    }
    stream.open = true;
    return true;
}

void text_open_memory(TextStream& stream, const unsigned char* bytes, std::size_t size) {
    stream = TextStream{};
    stream.bytes = bytes;
    stream.size = size;
    stream.open = true;
}

int text_read_char(TextStream& stream) {
    if (stream.ended) return EndOfText;
    int c = read_raw(stream, &stream.offset);
    if (c == '\r') {
        std::size_t next_offset = 0;
        int next = read_raw(stream, &next_offset);
        if (next == '\n') return '\n';
        if (next != EndOfText) {
            stream.held = next;
            stream.held_offset = next_offset;
            stream.has_held = true;
        }
    }
    if (c == CtrlZ || c == EndOfText) {
        stream.ended = true;
        return EndOfText;
    }
    return c;
}

void text_close(TextStream& stream) {
    if (stream.file != nullptr) std::fclose(stream.file);
    stream.file = nullptr;
    stream.open = false;
}

}  // namespace kospel
