// The language's values: every value is a signed 16-bit two's-complement
// integer. Results are formed on wider integers and brought back here, so no
// expression ever overflows a signed type.
#pragma once

#include <cstdint>

namespace kospel {

using Value = int16_t;

// Keeps the low 16 bits of a wider integer, read as two's complement.
constexpr Value wrap16(int64_t wide) {
    return static_cast<Value>(static_cast<uint16_t>(static_cast<uint64_t>(wide) & 0xFFFFu));
}

constexpr Value add16(Value a, Value b) { return wrap16(int64_t{a} + b); }
constexpr Value sub16(Value a, Value b) { return wrap16(int64_t{a} - b); }
constexpr Value mul16(Value a, Value b) { return wrap16(int64_t{a} * b); }

// Quotient cut toward zero; the divisor must not be 0. -32768 / -1 is 32768,
// which wraps back to -32768.
constexpr Value div16(Value a, Value b) { return wrap16(int32_t{a} / int32_t{b}); }

// Remainder with the sign of the dividend (-90 remainder 360 is -90); the
// divisor must not be 0.
constexpr Value rem16(Value a, Value b) { return wrap16(int32_t{a} % int32_t{b}); }

// The pen: where it is, where it faces, whether it draws.
struct TurtleState {
    Value x;         // column; 0 is the left edge, values off screen allowed
    Value y;         // row; 0 is the top edge, y grows downward
    Value heading;   // whole degrees, -359..359 after any TURN or POINT
    Value pen_down;  // 1: moves draw lines; 0: they draw nothing
};

// The screen every program draws on, whatever shows it: its size is part of
// the language, since a program's coordinates are its pixels.
constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// The turtle of a new run: at the screen's centre, heading 0 (down the
// screen), its pen down.
constexpr TurtleState StartTurtle{.x = ScreenWidth / 2, .y = ScreenHeight / 2, .heading = 0, .pen_down = 1};

}  // namespace kospel
