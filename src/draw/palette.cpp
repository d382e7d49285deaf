// The PaletteTable and its colours in 8-bit levels.
#include "draw/palette.h"

namespace kospel {

const uint32_t PaletteTable[PaletteSize] = {
#define KOSPEL_PALETTE_VALUE(value, name) value,
    KOSPEL_PALETTE(KOSPEL_PALETTE_VALUE)
#undef KOSPEL_PALETTE_VALUE
};

namespace {

// The top two bits fill the low ones: 42 gives 168 | 2 = 170. Callers mask level to 63, so the
// result fits a byte.
uint8_t eight_bit(uint32_t level) { return static_cast<uint8_t>((level << 2) | (level >> 4)); }

}  // namespace

Rgb colour_rgb(uint32_t colour_value) {
    return Rgb{eight_bit(colour_value & 0x3F), eight_bit((colour_value >> 8) & 0x3F),
               eight_bit((colour_value >> 16) & 0x3F)};
}

// A remainder of 0 or more is the index itself and must be below PaletteSize.
uint32_t background_for(int remainder) { return PaletteTable[remainder >= 0 ? remainder : PaletteSize - 1]; }

}  // namespace kospel
