// A program of the length an editor must keep up with: 2,000 lines of
// definitions and a main program that calls them in loops, drawing, turning
// and counting, as a long learner's program does; near the language's limit
// of source once comments and white space are reduced. With error_line, one
// line (from 1) is a misspelt command instead.
#pragma once

#include <string>

namespace kospel {

inline std::string long_program(int error_line = 0) {
    constexpr int Lines = 2000;
    constexpr int Subroutines = 60;
    constexpr int BodyLines = 20;  // a definition's lines, its `:` and `;` among them
    std::string text;
    int line = 0;
    const auto add = [&](const std::string& written) {
        ++line;
        text += line == error_line ? "FORWRD 1" : written;
        text += '\n';
    };
    for (int s = 0; s < Subroutines; ++s) {
        add(": S" + std::to_string(s));
        for (int i = 0; i < BodyLines - 2; ++i) add(i % 3 == 0 ? " FORWARD 2" : i % 3 == 1 ? " TURN 7" : " ADD K 1");
        add(";");
    }
    add("ASSIGN K 0");
    add("ASSIGN I 0");
    while (line < Lines - 2) {
        const int s = line % Subroutines;
        add("{ I < 2 ? S" + std::to_string(s));
        add(" ADD I 1 }");
        add("ASSIGN I 0");
    }
    while (line < Lines) add("TURN 1");
    return text;
}

}  // namespace kospel
