// The token reader, working in place on the SourceBuffer.
#include "core/token_reader.h"

#include "core/run_state.h"
#include "frame/fatal_error.h"

bool read_token() {
    const char* text = State.SourceBuffer;
    int position = State.position;
    const int last = State.last_index;
    while (position <= last && is_white_space(static_cast<unsigned char>(text[position]))) ++position;
    if (position > last) {
        State.position = static_cast<int16_t>(position);
        return false;
    }
    const int start = position;
    std::size_t length = 0;
    while (position <= last && length <= MaxTokenLength &&
           !is_white_space(static_cast<unsigned char>(text[position]))) {
        State.TokenBuffer[length++] = text[position++];
    }
    State.TokenBuffer[length] = '\0';
    State.position = static_cast<int16_t>(position);
    State.token_start = static_cast<int16_t>(start);
    if (length > MaxTokenLength) fatal_error_with_name("Token '%s' too long", State.TokenBuffer);
    // Counted here rather than per action, since passing over a long
    // conditional or loop body is a single action that reads many tokens.
    if (State.action_budget != 0 && --State.action_budget == 0) fatal_error(ActionBudgetMessage);
    return true;
}
