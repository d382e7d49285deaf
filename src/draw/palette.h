// The 16 colours BG chooses from, as colour values laid out 0x00BBGGRR with
// 6-bit levels (0 to 63), and their 8-bit red, green and blue for the places
// that show them (an image file, a window, a page).
#pragma once

#include <cstdint>

namespace kospel {

constexpr int PaletteSize = 16;
extern const uint32_t PaletteTable[PaletteSize];

// The background a run starts with: blue level 42, the same as entry 1.
constexpr uint32_t StartBackground = 0x002A0000;

// The colour the loader passes for the drawing colour; the screen limits it to
// its highest index, 15.
constexpr int StartDrawingColour = 0x3F3F;

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// A colour value's levels widened to 8 bits as (level << 2) | (level >> 4),
// so that 63 becomes 255.
Rgb colour_rgb(uint32_t colour_value);

// What BG with this remainder by 16 selects. The table has no entry for a
// negative remainder; like FG, such a colour is taken as the highest index,
// 15 (white), so nothing outside the table is read.
uint32_t background_for(int remainder);

}  // namespace kospel
