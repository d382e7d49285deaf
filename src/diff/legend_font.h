// A small font of capital letters, digits and a few signs, 5 by 7 pixels a
// character, for the legend of a picture of differences: the picture must
// say what its colours mean to whoever opens it, with no text beside it.
#pragma once

#include <cstdint>

namespace kospel {

constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 7;

// The rows of a character, the top one first, bit 4 the leftmost pixel. A
// small letter is drawn as its capital; a character the font lacks as a
// blank.
const uint8_t* glyph_rows(char c);

}  // namespace kospel
