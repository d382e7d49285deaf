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

void take_token(int start, int length) {
    take_token_at(start, length);
    // Counted here rather than per action, since passing over a long
    // conditional or loop body is a single action that reads many tokens.
    if (TokenBudget != 0 && --TokenBudget == 0) fatal_error(TokenBudgetMessage);
}

// The first read from an index: scans for the token and remembers where it
// lies. Kept out of line, since a loop's reads all find their token known.
[[gnu::noinline]] TokenRead* scan_token() {
    const char* text = State.SourceBuffer;
    int position = State.position;
    const int from = position;
    const int last = State.last_index;
    while (position <= last && is_white_space(static_cast<unsigned char>(text[position]))) ++position;
    if (position > last) {
        State.position = static_cast<int16_t>(position);
        return nullptr;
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
    TokenRead& read = Memo.ReadAt[from];
    read = TokenRead{static_cast<int16_t>(start), static_cast<uint8_t>(length), Decoded::Unknown, 0};
    take_token(start, length);
    return &read;
}

}  // namespace

void set_token_budget(uint64_t tokens) { TokenBudget = tokens; }

bool spend_tokens(int count) {
    if (TokenBudget == 0) return true;
    if (TokenBudget <= static_cast<uint64_t>(count)) return false;
    TokenBudget -= static_cast<uint64_t>(count);
    return true;
}

TokenRead* read_token_entry() {
    // The text never changes, so a read from the same index finds the same
    // token: loops read their tokens again without scanning them again. A
    // read always starts inside the text or just behind it.
    const int position = State.position;
    if (position >= 0 && position <= State.last_index) {
        TokenRead& known = Memo.ReadAt[position];
        if (known.length != 0) {
            take_token(known.start, known.length);
            return &known;
        }
    }
    return scan_token();
}

bool read_token() { return read_token_entry() != nullptr; }

}  // namespace kospel
