// Caret notation for the control characters of a text.
#include "platform/visible_text.h"

#include "platform/descriptor_writer.h"

namespace kospel {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence a lead byte begins; 0 for a byte that
// begins none.
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The length of the whole UTF-8 sequence at text, or 0.
std::size_t complete_sequence(const unsigned char* text, std::size_t length) {
    const std::size_t needed = sequence_length(text[0]);
    if (needed == 0 || needed > length) return 0;
    for (std::size_t i = 1; i < needed; ++i)
        if (!is_continuation(text[i])) return 0;
    return needed;
}

char* caret(char* out, unsigned char shown) {
    *out++ = '^';
    *out++ = static_cast<char>(shown);
    return out;
}

}  // namespace

std::size_t make_visible(const char* text, std::size_t length, char* out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    char* const start = out;
    std::size_t i = 0;
    while (i < length) {
        const unsigned char byte = bytes[i];
        const std::size_t sequence = byte >= 0x80 ? complete_sequence(bytes + i, length - i) : 0;
        if (byte < 0x20 && byte != '\n' && byte != '\t') {
            out = caret(out, static_cast<unsigned char>(byte + 0x40));
            ++i;
        } else if (byte == 0x7F) {
            out = caret(out, '?');
            ++i;
        } else if (sequence == 2 && byte == 0xC2 && bytes[i + 1] <= 0x9F) {
            // U+0080 to U+009F: ESC and the character 64 below the code.
            out = caret(out, '[');
            *out++ = static_cast<char>(bytes[i + 1] - 0x40);
            i += 2;
        } else if (sequence == 0 && byte >= 0x80 && byte <= 0x9F) {
            // A C1 control as one byte, which a terminal of 8-bit characters
            // takes as it is.
            out = caret(out, '[');
            *out++ = static_cast<char>(byte - 0x40);
            ++i;
        } else {
            // A printable character, a whole UTF-8 sequence, or a byte of
            // none that controls nothing.
            const std::size_t whole = sequence != 0 ? sequence : 1;
            for (std::size_t k = 0; k < whole; ++k) *out++ = static_cast<char>(bytes[i + k]);
            i += whole;
        }
    }
    return static_cast<std::size_t>(out - start);
}

namespace {

// How many bytes at the end of text begin a UTF-8 sequence that the text
// does not complete: where a piece of a longer text may not be cut.
std::size_t incomplete_tail(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // A lead byte in the last three bytes whose sequence runs past the end.
    for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
        const unsigned char byte = bytes[length - back];
        if (is_continuation(byte)) continue;
        const std::size_t needed = sequence_length(byte);
        return needed > back ? back : 0;
    }
    return 0;
}

}  // namespace

bool write_visibly(int descriptor, const char* text, std::size_t length, char* room, std::size_t piece) {
    while (length > 0) {
        std::size_t part = length < piece ? length : piece;
        // A piece cut short of a whole character keeps at least one byte.
        const std::size_t tail = part < length ? incomplete_tail(text, part) : 0;
        if (tail < part) part -= tail;
        if (!write_all(descriptor, room, make_visible(text, part, room))) return false;
        text += part;
        length -= part;
    }
    return true;
}

}  // namespace kospel
