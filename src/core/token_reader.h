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
inline char token_first_char(const Run& run) { return loaded(run).SourceBuffer[run.reading.token_start]; }

}  // namespace kospel
