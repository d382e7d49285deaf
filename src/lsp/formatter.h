// The canonical layout of a program: each definition's `: NAME` on a line of
// its own, its body indented below it and its `;` alone on its last line; a
// loop or conditional that fits in a line of 80 characters on one line, a
// longer one opened on a line, its body indented, closed on a line of its
// own; every other line break between actions, and every comment, kept where
// it stands. Only white space between tokens changes, so the program does
// exactly what it did.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kospel {

inline constexpr int FormatLineWidth = 80;
inline constexpr int FormatIndent = 2;

// The text in the canonical layout; nothing when the text cannot be laid out
// without risk: the language would not load it (a comment not closed, one
// inside another, too long a text) or a Ctrl-Z ends it early. The result is
// checked before it is given: loaded, it must be the same tokens as the text.
std::optional<std::string> format_program(std::string_view text);

}  // namespace kospel
