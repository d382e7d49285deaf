// A picture at half its size for a report's page, made so that no line a
// pixel wide is lost: a browser scaling the picture down itself drops every
// other row and column of it, and with them the walls of a house.
#pragma once

#include <cstdint>

namespace kospel {

// The size of a picture's thumbnail: half, rounded up.
constexpr int thumbnail_side(int side) { return (side + 1) / 2; }

// Each pixel of the thumbnail stands for a square of two by two of the
// picture (RGB, row by row): the picture's most common colour (its
// background) where the square is all of it, else the square's colour that
// stands out from the background most. out holds thumbnail_side(width) by
// thumbnail_side(height) pixels.
void make_thumbnail(const uint8_t* rgb, int width, int height, uint8_t* out);

}  // namespace kospel
