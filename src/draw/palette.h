// The 16 colours BG chooses from, as colour values laid out 0x00BBGGRR with
// 6-bit levels (0 to 63), and their 8-bit red, green and blue for the places
// that show them (an image file, a window, a page).
#pragma once

#include <cstdint>

namespace kospel {

// ORDER PALETTE: one row a colour, in the order of its number: its value and
// its name as a person says it (a picture's reasons, a learner's
// explanations).
#define KOSPEL_PALETTE(COLOUR)          \
    COLOUR(0x00000000, "black")         \
    COLOUR(0x002A0000, "blue")          \
    COLOUR(0x00002A00, "green")         \
    COLOUR(0x002A2A00, "cyan")          \
    COLOUR(0x0000002A, "red")           \
    COLOUR(0x002A002A, "magenta")       \
    COLOUR(0x0000152A, "brown")         \
    COLOUR(0x002A2A2A, "light grey")    \
    COLOUR(0x00151515, "dark grey")     \
    COLOUR(0x003F1515, "light blue")    \
    COLOUR(0x00153F15, "light green")   \
    COLOUR(0x003F3F15, "light cyan")    \
    COLOUR(0x0015153F, "light red")     \
    COLOUR(0x003F153F, "light magenta") \
    COLOUR(0x00153F3F, "yellow")        \
    COLOUR(0x003F3F3F, "white")

constexpr int PaletteSize = 0
#define KOSPEL_PALETTE_COUNT(value, name) +1
    KOSPEL_PALETTE(KOSPEL_PALETTE_COUNT)
#undef KOSPEL_PALETTE_COUNT
    ;
extern const uint32_t PaletteTable[PaletteSize];

inline constexpr const char* PaletteNames[PaletteSize] = {
#define KOSPEL_PALETTE_NAME(value, name) name,
    KOSPEL_PALETTE(KOSPEL_PALETTE_NAME)
#undef KOSPEL_PALETTE_NAME
};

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
