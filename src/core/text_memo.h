// Private to the core: what the token reader, the lookups and the loops'
// backward searches found at each index of the loaded text, so that a loop's
// tokens are read and looked up once, not at every turn.
//
// The rule that makes this sound: the text never changes once loaded, and
// only read_token fills the TokenBuffer and token_start, always with the token
// that starts at token_start. So a lookup keyed by token_start is a lookup of
// the TokenBuffer. A variable found stays found, since the VariableTable only
// grows; a variable not found is not remembered, since a later ASSIGN may
// create it. Everything here is forgotten when a new text is loaded
// (take_loaded_text). Debug builds check each remembered answer against a
// fresh search (KOSPEL_CHECK_MEMO).
#pragma once

#include <cassert>
#include <cstdint>

#include "core/limits.h"

namespace kospel {

// Where the token read from some index lies: its first character and its
// length, 0 until it has been read once.
struct TokenSpan {
    int16_t start;
    uint8_t length;
};

struct TextMemo {
    // Each entry is the answer plus 1; 0 until searched.
    uint8_t CommandAt[SourceCapacity];     // by token_start: find_command's entry
    uint8_t VariableAt[SourceCapacity];    // by token_start: find_variable's entry, once found
    int16_t LoopHeaderAt[SourceCapacity];  // by the index behind a '}': its '{'
    TokenSpan TokenAt[SourceCapacity];     // by the index a read starts at: its token
};

extern TextMemo Memo;

// Forgets what was remembered about a text of this many characters.
void forget_text_memo(int length);

#ifdef NDEBUG
#define KOSPEL_CHECK_MEMO(condition) ((void)0)
#else
#define KOSPEL_CHECK_MEMO(condition) assert(condition)
#endif

}  // namespace kospel
