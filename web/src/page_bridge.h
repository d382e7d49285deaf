// The call from the interpreter's page side into the script of the worker
// that runs it: a frame of the picture.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kospel {

// The marked place of a frame: the run has just done the action at
// [start, end) of the loaded text. -1: no place.
struct FrameMark {
    int start;
    int end;
};

// Hands one picture to the page: 640x480 colour indices, 16 palette entries
// of three 8-bit levels, the turtle and the marked place.
void bridge_present(const uint8_t* pixels, const uint8_t* palette, int x, int y, int heading, int pen_down,
                    FrameMark mark);

}  // namespace kospel
