// Writing a line to standard error.
#include "platform/standard_error.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/descriptor_writer.h"
#include "platform/visible_text.h"

namespace kospel {

namespace {

constexpr std::size_t Piece = 1024;
char Shown[VisibleGrowth * Piece];

}  // namespace

void write_error_line(const char* text) {
    // What went to the stream through stdio (the maths reports) comes first.
    std::fflush(stderr);
    const std::size_t length = std::strlen(text);
    if (!write_all(STDERR_FILENO, "\n", 1)) return;
    if (isatty(STDERR_FILENO) != 0) write_visibly(STDERR_FILENO, text, length, Shown, Piece);
    else write_all(STDERR_FILENO, text, length);
}

}  // namespace kospel
