// The picture a run leaves, as kospeldiff compares it: the screen's colour
// indices and its palette at the end of the run, and the comparison of two
// such pictures with a tolerance for where a pixel lies.
#pragma once

#include <cstdint>

#include "draw/palette.h"
#include "draw/screen.h"

namespace kospel {

struct Picture {
    uint8_t pixels[ScreenWidth * ScreenHeight];  // colour indices, row by row
    Rgb palette[ScreenColours];                  // entry 0 is the background
};

void take_picture(const Screen& screen, Picture& picture);

// A pixel counts as drawn when its colour differs from its picture's
// background colour (so a line drawn in the background's colour counts as not
// drawn, as nobody sees it). A drawn pixel is matched when the other picture
// has a drawn pixel of the same colour within tolerance pixels of it, across,
// down or diagonally, so the order and direction of the drawing never matter.
struct PictureComparison {
    int64_t expected_drawn;   // drawn pixels of the reference's picture
    int64_t actual_drawn;     // drawn pixels of the actual program's picture
    int64_t missing;          // the reference's drawn pixels left unmatched
    int64_t extra;            // the actual program's drawn pixels left unmatched
    bool background_matches;  // both backgrounds have the same colour
};

// The most tolerance a comparison takes: far beyond any use, and small enough
// that the search around a pixel stays cheap.
constexpr int MaxTolerance = 100;

PictureComparison compare_pictures(const Picture& expected, const Picture& actual, int tolerance);

// Writes a picture of the differences: the reference's picture faded to light
// greys, the reference's unmatched pixels in red over it, the actual's in
// blue. False with a reason when the file cannot be written.
bool write_difference_image(const char* path, const Picture& expected, const Picture& actual, int tolerance,
                            const char** reason);

}  // namespace kospel
