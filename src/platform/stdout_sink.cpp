// The buffered standard output sink.
#include "platform/stdout_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kospel {

StdoutSink::StdoutSink(int descriptor) : descriptor_(descriptor), line_buffered_(isatty(descriptor) != 0) {}

bool StdoutSink::write_line(const char* text, std::size_t length) {
    while (!failed_ && length > 0) {
        if (used_ == Capacity) flush();
        const std::size_t part = length < Capacity - used_ ? length : Capacity - used_;
        std::memcpy(buffer_ + used_, text, part);
        used_ += part;
        text += part;
        length -= part;
    }
    if (line_buffered_) flush();
    return !failed_;
}

char* StdoutSink::room(std::size_t length) {
    if (failed_ || length > Capacity) return nullptr;
    if (length > Capacity - used_) flush();
    return failed_ ? nullptr : buffer_ + used_;
}

bool StdoutSink::flush() {
    std::size_t done = 0;
    while (!failed_ && done < used_) {
        const ssize_t n = ::write(descriptor_, buffer_ + done, used_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failed_ = true;
        else done += static_cast<std::size_t>(n);
    }
    used_ = 0;
    return !failed_;
}

}  // namespace kospel
