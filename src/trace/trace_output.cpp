// Delivering the trace's lines.
#include "trace/trace_output.h"

#include "core/fatal_error.h"
#include "core/messages.h"

namespace kospel {

// Out of line, so that a line added to the buffer costs no more than its
// writing.
[[gnu::noinline]] void TraceOutput::deliver() {
    const bool delivered = used_ == 0 || sink_.write(buffer_, used_);
    used_ = 0;
    // A trace not all written never ends with exit status 0.
    if (!delivered) fatal_error_in_output(Messages::TraceWriteFailed);
}

void TraceOutput::flush() { deliver(); }

}  // namespace kospel
