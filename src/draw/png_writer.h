// Writing the screen as an indexed PNG of 16 colours: four bits a pixel, and
// a palette of the screen's 16 entries at 8 bits a level; and any picture of
// true colours.
#pragma once

#include <cstdint>

namespace kospel {

class Screen;

// Writes the image to the named file. On failure returns false and leaves a
// reason in *reason (a fixed text or the system's description of the error);
// whatever was written of the file is left as it is.
bool write_png_image(const char* path, const Screen& screen, const char** reason);

// Writes width by height pixels given as 8-bit red, green and blue, row by
// row, as a true-colour PNG: for pictures made from screens rather than drawn
// on one (the picture of two runs' differences). Fails as above.
bool write_rgb_png(const char* path, int width, int height, const uint8_t* rgb, const char** reason);

}  // namespace kospel
