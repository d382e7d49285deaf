// The token reader, working in place on the SourceBuffer.
#include "core/token_reader.h"

#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"

namespace kospel {

bool read_token(Run& run) {
    const char* text = loaded(run).SourceBuffer;
    const int last = loaded(run).last_index;
    int position = run.reading.position;
    while (position <= last && is_white_space(static_cast<unsigned char>(text[position]))) ++position;
    if (position > last) {
        run.reading.position = static_cast<int16_t>(position);
        return false;
    }
    const int start = position;
    while (position <= last && position - start <= static_cast<int>(MaxTokenLength) &&
           !is_white_space(static_cast<unsigned char>(text[position])))
        ++position;
    const int length = position - start;
    // One block of the text whatever the token's length, which the room
    // behind the text's capacity allows, then the terminator.
    std::memcpy(run.TokenBuffer, text + start, TokenBlock);
    run.TokenBuffer[length] = '\0';
    run.reading.token_start = static_cast<int16_t>(start);
    if (length > static_cast<int>(MaxTokenLength)) {
        // The error is placed on the whole of the long token.
        while (position <= last && !is_white_space(static_cast<unsigned char>(text[position]))) ++position;
        run.reading.position = static_cast<int16_t>(position);
        fatal_error_with_name(run, Messages::TokenTooLong, run.TokenBuffer);
    }
    run.reading.position = static_cast<int16_t>(position);
    // Counted here rather than per action, since passing over a long
    // conditional or loop body is a single action that reads many tokens.
    if (--run.tokens_left == 0) fatal_error(run, TokenBudgetMessage);
    return true;
}

}  // namespace kospel
