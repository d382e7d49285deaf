// read_token: the only way the interpreter reads its program. Tokens are runs
// of characters between white space; no other character means anything here.
#pragma once

#include <cstdint>

#include "core/run_state.h"

namespace kospel {

// HT, LF, VT, FF, CR and space, by unsigned byte value.
constexpr bool is_white_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// True with the next token in the TokenBuffer and position just behind it;
// false at the end of the text, leaving the TokenBuffer as it was.
bool read_token();

// The first character of the current token: what classifies it as a
// structure token (':', ';', '(', ')', '!', '?', '{', '}').
inline char token_first_char() { return State.TokenBuffer[0]; }

// Tokens the run may still read; 0 means no limit. Set only by a harness
// that must bound programs which loop forever or pass over long texts again
// and again (a fuzzer, the page); a run past it stops with TokenBudgetMessage.
void set_token_budget(uint64_t tokens);

// The message of a run stopped by its token budget. Programs never see it.
constexpr const char* TokenBudgetMessage = "Action limit reached";

}  // namespace kospel
