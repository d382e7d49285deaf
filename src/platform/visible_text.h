// Text from a program, as a terminal is to show it. A program is untrusted
// input to whoever runs it: a name such as ESC ] 0 ; title BEL in a trace
// line or an error message would set the terminal's title, ESC c reset the
// terminal, and others move the cursor or rewrite what is on the screen. On
// a terminal, control characters are therefore shown visibly, in caret
// notation; to a file or a pipe every byte stays exact.
#pragma once

#include <cstddef>

namespace kospel {

// The most bytes the visible form makes of one byte.
inline constexpr std::size_t VisibleGrowth = 3;

// Writes the visible form of text[0, length) into out, which has room for
// VisibleGrowth * length bytes, and returns its length. A control character
// becomes ^ and the character 64 above it (ESC ^[, BEL ^G, DEL ^?), a C1
// control (U+0080 to U+009F in UTF-8, or such a byte alone) the same for the
// ESC sequence it stands for (U+009B, CSI, ^[[). Line breaks and tabs stay,
// being the trace's own layout; so does every other byte, valid UTF-8
// included.
std::size_t make_visible(const char* text, std::size_t length, char* out);

// Writes the visible form of text to the descriptor, a piece at a time
// through room, which holds VisibleGrowth * piece bytes; a character is never
// cut in two between pieces. False when a write fails.
bool write_visibly(int descriptor, const char* text, std::size_t length, char* room, std::size_t piece);

}  // namespace kospel
