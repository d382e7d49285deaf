// Lines and columns from byte offsets.
#include "frame/source_place.h"

namespace kospel {

namespace {

// The second and later bytes of a UTF-8 sequence; in a text of another
// encoding such bytes are rare enough that a column slightly off is the price.
constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

SourcePlace source_place_of(const unsigned char* bytes, std::size_t size, int64_t offset) {
    if (offset < 0) return SourcePlace{0, 0};
    const std::size_t end = static_cast<uint64_t>(offset) < size ? static_cast<std::size_t>(offset) : size;
    SourcePlace place{1, 1};
    for (std::size_t i = 0; i < end; ++i) {
        if (bytes[i] == '\n') {
            ++place.line;
            place.column = 1;
        } else if (!is_continuation(bytes[i])) {
            ++place.column;
        }
    }
    return place;
}

}  // namespace kospel
