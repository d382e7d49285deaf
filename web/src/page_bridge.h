// The calls from the interpreter's page side into the script of the worker
// that runs it: frames, trace text, the speed setting, pauses and keys.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kospel {

// The marked place of a frame: the run has just done the action at
// [start, end) of the loaded text, an event of that kind. -1: no place.
struct FrameMark {
    int start;
    int end;
    int event_kind;
};

// Hands one picture to the page: 640x480 colour indices, 16 palette entries
// of three 8-bit levels, the turtle and the marked place.
void bridge_present(const uint8_t* pixels, const uint8_t* palette, int x, int y, int heading, int pen_down,
                    FrameMark mark);

// Trace text, in pieces of whole or partial lines, in the order of the run.
void bridge_trace(const char* text, std::size_t length);

// The page's pause after each event, in milliseconds; 0 runs at full speed.
// The worker's script writes it into memory, between runs and during the
// pauses, where its messages arrive; reading it costs no call out of the
// module, so a run at full speed can look at it at every event.
extern int EventDelay;

// Milliseconds on a steady clock.
double bridge_now();

// Gives the worker's event loop a turn (messages from the page arrive then)
// for at least this many milliseconds; 0 only yields.
void bridge_pause(int milliseconds);

// Tells the page that WAIT waits, then returns once a key pressed on the page
// is there to be taken, and takes it.
void bridge_wait_for_key();

}  // namespace kospel
