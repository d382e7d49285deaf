// Text-mode reading of a source file or an in-memory text.
#include "platform/text_stream.h"

namespace kospel {

namespace {

constexpr int CtrlZ = 0x1A;

int read_raw(TextStream& stream) {
    if (stream.has_held) {
        stream.has_held = false;
        ++stream.delivered;
        return stream.held;
    }
    if (stream.file != nullptr) {
        int c = std::getc(stream.file);
        if (c == EOF) return EndOfText;
        ++stream.delivered;
        return c;
    }
    if (stream.at < stream.size) {
        ++stream.delivered;
        return stream.bytes[stream.at++];
    }
    return EndOfText;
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
        stream.has_held = true;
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
    stream.char_start = stream.delivered;
    int c = read_raw(stream);
    if (c == '\r') {
        int next = read_raw(stream);
        if (next == '\n') return '\n';
        if (next != EndOfText) {
            stream.held = next;
            stream.has_held = true;
            --stream.delivered;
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
