// The buffered standard output sink.
#include "platform/stdout_sink.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "frame/fatal_error.h"

StdoutSink::StdoutSink(int descriptor) : descriptor_(descriptor), line_buffered_(isatty(descriptor) != 0) {}

void StdoutSink::write(const char* text, std::size_t length) {
    if (failed_) return;
    if (length > Capacity - used_) flush();
    if (length > Capacity) length = Capacity;
    std::memcpy(buffer_ + used_, text, length);
    used_ += length;
}

char* StdoutSink::room(std::size_t length) {
    if (failed_ || length > Capacity) return nullptr;
    if (length > Capacity - used_) flush();
    return buffer_ + used_;
}

void StdoutSink::line_done() {
    if (line_buffered_) flush();
}

void StdoutSink::flush() {
    std::size_t done = 0;
    while (!failed_ && done < used_) {
        const ssize_t n = ::write(descriptor_, buffer_ + done, used_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failed_ = true;
        else done += static_cast<std::size_t>(n);
    }
    used_ = 0;
    if (failed_) fatal_error("Error writing the trace to standard output");
}
