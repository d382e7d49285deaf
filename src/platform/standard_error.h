// The run's own lines on standard error: its error message, and any line a
// program adds after it. Each is written after a line break, as every message
// is; on a terminal the control characters of the names a message quotes are
// shown visibly, elsewhere every byte is exact.
#pragma once

namespace kospel {

void write_error_line(const char* text);

}  // namespace kospel
