// Writing the screen as an indexed PNG of 16 colours: four bits a pixel, and
// a palette of the screen's 16 entries at 8 bits a level; and any picture of
// true colours.
#pragma once

#include <cstdint>

#include "draw/atomic_file.h"
#include "draw/palette.h"

namespace kospel {

class Screen;

// Writes the image into the open file, which the caller commits. False with
// libpng's reason in *reason when the image cannot be made; a failure to
// write is the file's to report when it is committed.
bool write_png(AtomicFile& file, const Screen& screen, const char** reason);

// Writes width by height pixels given as 8-bit red, green and blue, row by
// row, as a true-colour PNG: for pictures made from screens rather than drawn
// on one (the picture of two runs' differences), into the open file, which
// the caller commits. False with libpng's reason when the image cannot be
// made.
bool write_rgb_png(AtomicFile& file, int width, int height, const uint8_t* rgb, const char** reason);

// Writes width by height pixels given as 8-bit indices into a palette of
// colours entries (at most 256) as an indexed PNG, into the open file: a
// third of the bytes of true colour for a picture of few colours.
bool write_indexed_png(AtomicFile& file, int width, int height, const uint8_t* indices, const Rgb* palette, int colours,
                       const char** reason);

}  // namespace kospel
