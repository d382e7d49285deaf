// Writing the screen as an indexed PNG of 16 colours: four bits a pixel, and
// a palette of the screen's 16 entries at 8 bits a level.
#pragma once

namespace kospel {

class Screen;

// Writes the image to the named file. On failure returns false and leaves a
// reason in *reason (a fixed text or the system's description of the error);
// whatever was written of the file is left as it is.
bool write_png_image(const char* path, const Screen& screen, const char** reason);

}  // namespace kospel
