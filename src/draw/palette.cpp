// The PaletteTable and its colours in 8-bit levels.
#include "draw/palette.h"

namespace kospel {

const uint32_t PaletteTable[PaletteSize] = {
    0x00000000,  // 0 black
    0x002A0000,  // 1 blue
    0x00002A00,  // 2 green
    0x002A2A00,  // 3 cyan
    0x0000002A,  // 4 red
    0x002A002A,  // 5 magenta
    0x0000152A,  // 6 brown
    0x002A2A2A,  // 7 light grey
    0x00151515,  // 8 dark grey
    0x003F1515,  // 9 light blue
    0x00153F15,  // 10 light green
    0x003F3F15,  // 11 light cyan
    0x0015153F,  // 12 light red
    0x003F153F,  // 13 light magenta
    0x00153F3F,  // 14 yellow
    0x003F3F3F,  // 15 white
};

namespace {

uint8_t eight_bit(uint32_t level) { return static_cast<uint8_t>((level << 2) | (level >> 4)); }

}  // namespace

Rgb colour_rgb(uint32_t colour_value) {
    return Rgb{eight_bit(colour_value & 0x3F), eight_bit((colour_value >> 8) & 0x3F),
               eight_bit((colour_value >> 16) & 0x3F)};
}

uint32_t background_for(int remainder) { return PaletteTable[remainder >= 0 ? remainder : PaletteSize - 1]; }

}  // namespace kospel
