// The standard output sink.
#include "platform/stdout_sink.h"

#include <unistd.h>

#include "platform/descriptor_writer.h"

namespace kospel {

// Asks isatty once, at construction; that answer sends each later write either through shown_ in
// pieces of ShownPiece bytes or straight to the descriptor.
StdoutSink::StdoutSink(int descriptor) : descriptor_(descriptor), terminal_(isatty(descriptor) != 0) {}

bool StdoutSink::write(const char* text, std::size_t length) {
    if (failed_) return false;
    failed_ = terminal_ ? !write_visibly(descriptor_, text, length, shown_, ShownPiece)
                        : !write_all(descriptor_, text, length);
    return !failed_;
}

}  // namespace kospel
