// The token reader, working in place on the SourceBuffer.
#include "core/token_reader.h"

#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_memo.h"

namespace kospel {

namespace {

uint64_t TokenBudget = 0;  // see set_token_budget

// Copies a token known to fit, and moves behind it. A whole block of the
// text is copied where the buffer has one left, which is quicker than
// copying just the token's few characters.
constexpr int CopyBlock = 16;
static_assert(CopyBlock > MaxTokenLength && CopyBlock < TokenCapacity);

void take_token(const char* text, int start, int length) {
    if (start <= static_cast<int>(SourceCapacity) - CopyBlock) {
        std::memcpy(State.TokenBuffer, text + start, CopyBlock);
    } else {
        for (int i = 0; i < length; ++i) State.TokenBuffer[i] = text[start + i];
    }
    State.TokenBuffer[length] = '\0';
    State.position = static_cast<int16_t>(start + length);
    State.token_start = static_cast<int16_t>(start);
    // Counted here rather than per action, since passing over a long
    // conditional or loop body is a single action that reads many tokens.
    if (TokenBudget != 0 && --TokenBudget == 0) fatal_error(TokenBudgetMessage);
}

// A read from an index not read from before: passes over white space, then
// measures the token, and remembers where it lies. Kept apart from
// read_token so that the common case, a token read before, stays small.
[[gnu::noinline]] bool scan_token(int position) {
    const char* text = State.SourceBuffer;
    const int from = position;
    const int last = State.last_index;
    while (position <= last && is_white_space(static_cast<unsigned char>(text[position]))) ++position;
    if (position > last) {
        State.position = static_cast<int16_t>(position);
        return false;
    }
    const int start = position;
    while (position <= last && position - start <= static_cast<int>(MaxTokenLength) &&
           !is_white_space(static_cast<unsigned char>(text[position])))
        ++position;
    const int length = position - start;
    if (length > static_cast<int>(MaxTokenLength)) {
        std::memcpy(State.TokenBuffer, text + start, static_cast<std::size_t>(length));
        State.TokenBuffer[length] = '\0';
        // The error is placed on the whole of the long token.
        while (position <= last && !is_white_space(static_cast<unsigned char>(text[position]))) ++position;
        State.token_start = static_cast<int16_t>(start);
        State.position = static_cast<int16_t>(position);
        fatal_error_with_name(Messages::TokenTooLong, State.TokenBuffer);
    }
    Memo.TokenAt[from] = TokenSpan{static_cast<int16_t>(start), static_cast<uint8_t>(length)};
    take_token(text, start, length);
    return true;
}

}  // namespace

void set_token_budget(uint64_t tokens) { TokenBudget = tokens; }

bool read_token() {
    // The text never changes, so a read from the same index finds the same
    // token: loops read their tokens again without scanning them again.
    const int position = State.position;
    if (position >= 0 && position < static_cast<int>(SourceCapacity)) {
        const TokenSpan known = Memo.TokenAt[position];
        if (known.length != 0) {
            take_token(State.SourceBuffer, known.start, known.length);
            return true;
        }
    }
    return scan_token(position);
}

}  // namespace kospel
