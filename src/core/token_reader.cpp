// The token reader, working in place on the SourceBuffer.
#include "core/token_reader.h"

#include <cstring>

#include "core/run_state.h"
#include "frame/fatal_error.h"

namespace {

// Copies a token known to fit, and moves behind it. A whole block of the
// text is copied where the buffer has one left, which is quicker than
// copying just the token's few characters.
constexpr int CopyBlock = 16;
static_assert(CopyBlock > MaxTokenLength && CopyBlock < TokenCapacity);

bool take_token(const char* text, int start, int length) {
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
    if (State.action_budget != 0 && --State.action_budget == 0) fatal_error(ActionBudgetMessage);
    return true;
}

}  // namespace

bool read_token() {
    const char* text = State.SourceBuffer;
    int position = State.position;
    // The text never changes, so a read from the same index finds the same
    // token: loops read their tokens again without scanning them again.
    if (position >= 0 && position < static_cast<int>(SourceCapacity)) {
        const TokenSpan known = State.TokenAt[position];
        if (known.length != 0) return take_token(text, known.start, known.length);
    }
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
        std::memcpy(State.TokenBuffer, text + start, length);
        State.TokenBuffer[length] = '\0';
        fatal_error_with_name("Token '%s' too long", State.TokenBuffer);
    }
    State.TokenAt[from] = TokenSpan{static_cast<int16_t>(start), static_cast<uint8_t>(length)};
    return take_token(text, start, length);
}
