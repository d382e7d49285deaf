// read_token: the only way the interpreter reads its program. Tokens are runs
// of characters between white space; no other character means anything here.
#pragma once

// HT, LF, VT, FF, CR and space, by unsigned byte value.
constexpr bool is_white_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// True with the next token in the TokenBuffer and position just behind it;
// false at the end of the text, leaving the TokenBuffer as it was.
bool read_token();
