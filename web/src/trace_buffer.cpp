// Holding trace text until the page takes it.
#include "trace_buffer.h"

#include <cstring>

#include "page_bridge.h"

namespace kospel {

bool TraceBuffer::write_line(const char* text, std::size_t length) {
    while (length > 0) {
        // Flushing only while bytes remain means part is never zero, and a text longer than the
        // buffer goes out in pieces.
        if (used_ == Capacity) flush();
        const std::size_t room = Capacity - used_;
        const std::size_t part = length < room ? length : room;
        std::memcpy(buffer_ + used_, text, part);
        used_ += part;
        text += part;
        length -= part;
    }
    return true;
}

char* TraceBuffer::room(std::size_t length) {
    if (length > Capacity) return nullptr;
    if (Capacity - used_ < length) flush();
    // Nothing counts as held until wrote_line() adds the length, so a flush before that leaves
    // these bytes out.
    return buffer_ + used_;
}

bool TraceBuffer::flush() {
    if (used_ == 0) return true;
    bridge_trace(buffer_, used_);
    used_ = 0;
    return true;
}

}  // namespace kospel
