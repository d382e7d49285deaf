// Writes that wait out EINTR and EAGAIN.
#include "platform/descriptor_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kospel {

bool write_all(int descriptor, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(descriptor, text, length);
        if (n > 0) {
            // After a partial write, say 4 of 10 bytes, the next one starts at the fifth byte with
            // length 6.
            text += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd writable{descriptor, POLLOUT, 0};
        // Waits without a time limit; an error or hang-up on the descriptor also ends the poll,
        // and is left for the next write to report.
        while (poll(&writable, 1, -1) < 0) {
            if (errno != EINTR) return false;
        }
    }
    return true;
}

}  // namespace kospel
