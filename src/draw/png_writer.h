// Writing the screen as an indexed PNG of 16 colours: four bits a pixel, and
// a palette of the screen's 16 entries at 8 bits a level.
#pragma once

#include <cstdio>

namespace kospel {

class Screen;

// Writes the image into the open file and flushes it; the file stays open.
// On failure returns false and leaves a reason in *reason (the system's
// description of the error, or libpng's).
bool write_png(std::FILE* file, const Screen& screen, const char** reason);

}  // namespace kospel
