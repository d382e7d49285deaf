// The buffered standard output sink.
#include "platform/stdout_sink.h"

#include <unistd.h>

#include <cstring>

#include "platform/descriptor_writer.h"

namespace kospel {

StdoutSink::StdoutSink(int descriptor) : descriptor_(descriptor), terminal_(isatty(descriptor) != 0) {}

bool StdoutSink::write_line(const char* text, std::size_t length) {
    while (!failed_ && length > 0) {
        if (used_ == Capacity) flush();
        const std::size_t part = length < Capacity - used_ ? length : Capacity - used_;
        std::memcpy(buffer_ + used_, text, part);
        used_ += part;
        text += part;
        length -= part;
    }
    if (terminal_) flush();
    return !failed_;
}

char* StdoutSink::room(std::size_t length) {
    if (failed_ || length > Capacity) return nullptr;
    if (length > Capacity - used_) flush();
    return failed_ ? nullptr : buffer_ + used_;
}

bool StdoutSink::flush() {
    if (!failed_ && used_ > 0) failed_ = !deliver(buffer_, used_);
    used_ = 0;
    return !failed_;
}

bool StdoutSink::deliver(const char* text, std::size_t length) {
    if (terminal_) return write_visibly(descriptor_, text, length, shown_, ShownPiece);
    return write_all(descriptor_, text, length);
}

}  // namespace kospel
