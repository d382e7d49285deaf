// The 16 colours BG chooses from, as colour values laid out 0x00BBGGRR with
// 6-bit levels (0 to 63).
#pragma once

#include <cstdint>

constexpr int PaletteSize = 16;

extern const uint32_t PaletteTable[PaletteSize];

// The background a run starts with: blue level 42, the same as entry 1.
constexpr uint32_t StartBackground = 0x002A0000;

// The colour the loader passes for the drawing colour; the screen limits it to
// its highest index, 15.
constexpr int StartDrawingColour = 0x3F3F;
