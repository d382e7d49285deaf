// Writing all of a text to a descriptor, however the descriptor was left by
// the parent: a descriptor set non-blocking (O_NONBLOCK, shared by every
// process that holds the open pipe or terminal) answers a full buffer with
// EAGAIN, which only means "not yet". The write then waits until the reader
// has taken some, and goes on.
#pragma once

#include <cstddef>

namespace kospel {

// True once every byte is written; false on a real failure (errno tells).
bool write_all(int descriptor, const char* text, std::size_t length);

}  // namespace kospel
