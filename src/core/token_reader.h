// read_token: the only way the interpreter reads its program. Tokens are runs
// of characters between white space; no other character means anything here.
#pragma once

#include "core/run.h"

namespace kospel {

// HT, LF, VT, FF, CR and space, by unsigned byte value.
constexpr bool is_white_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// True with the next token in the TokenBuffer, token_start on its first
// character and position just behind it; false at the end of the text,
// leaving the TokenBuffer and token_start as they were and position behind
// the text. Every token read counts against the token budget.
bool read_token(Run& run);

// The first character of the current token, which classifies it as a
// structure token (':', ';', '(', ')', '!', '?', '{', '}'). Read from the
// text, so it holds after a step, which leaves the TokenBuffer alone.
inline char token_first_char(const Run& run) { return run.text.SourceBuffer[run.reading.token_start]; }

// Where the tokens stand in a loaded text, by the same rule, for tools that
// show them (the page marks the token a step reads and a call's name). They
// read nothing into a run and count against no budget.

// The first character of the first token at or after index, or -1 when only
// white space is left.
inline int token_start_from(const LoadedText& text, int index) {
    while (index <= text.last_index && is_white_space(static_cast<unsigned char>(text.SourceBuffer[index]))) ++index;
    return index <= text.last_index ? index : -1;
}

// The index just behind the token that index is in (index itself when it is
// white space, behind the text, or -1).
inline int token_end_from(const LoadedText& text, int index) {
    while (index >= 0 && index <= text.last_index &&
           !is_white_space(static_cast<unsigned char>(text.SourceBuffer[index])))
        ++index;
    return index;
}

// The first character of the token that ends just before end.
inline int token_start_before(const LoadedText& text, int end) {
    while (end > 0 && !is_white_space(static_cast<unsigned char>(text.SourceBuffer[end - 1]))) --end;
    return end;
}

}  // namespace kospel
