// The subroutine prescan. Definitions stand only at the head of the text: each
// begins with the token right after the text's start or the previous closer.
#include "core/prescan.h"

#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/name_tables.h"
#include "core/run_state.h"
#include "core/token_reader.h"

namespace kospel {

void prescan_subroutines() {
    State.subroutine_count = 0;
    State.subroutine_index = 0;
    // The empty text leaves the TokenBuffer empty, so it is no opener either.
    if (!read_token() || State.TokenBuffer[0] != ':') {
        State.position = 0;
        return;
    }
    for (;;) {
        // A definition never closed is pointed at from its ':' to its name.
        const int16_t opener = State.token_start;
        if (!read_token()) fatal_error(Messages::NoActions);
        if (find_subroutine()) fatal_error_with_name(Messages::DuplicateSubroutine, State.TokenBuffer);
        if (State.subroutine_count == MaxSubroutines) fatal_error(Messages::TooManySubroutines);
        SubroutineEntry& entry = State.SubroutineTable[State.subroutine_count];
        std::memcpy(entry.name, State.TokenBuffer, sizeof entry.name);
        entry.start = State.position;
        ++State.subroutine_count;
        do {
            if (!read_token())
                fatal_error_with_name_at(Messages::MissingSemicolon, entry.name, SourceSpan{opener, entry.start});
        } while (State.TokenBuffer[0] != ';');
        const int16_t main_start = State.position;
        if (!read_token()) fatal_error(Messages::NoActions);
        if (State.TokenBuffer[0] != ':') {
            // The executor reads this token again as the main program's first.
            State.position = main_start;
            return;
        }
    }
}

}  // namespace kospel
