// The subroutine prescan. Definitions stand only at the head of the text: each
// begins with the token right after the text's start or the previous closer.
#include "core/prescan.h"

#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/name_tables.h"
#include "core/token_reader.h"

namespace kospel {

void prescan_subroutines(Run& run, LoadedProgram& program) {
    program.subroutine_count = 0;
    // The empty text leaves the TokenBuffer empty, so it is no opener either.
    if (!read_token(run) || run.TokenBuffer[0] != ':') {
        run.reading.position = 0;
        return;
    }
    for (;;) {
        // A definition never closed is pointed at from its ':' to its name.
        const int16_t opener = run.reading.token_start;
        if (!read_token(run)) fatal_error(run, Messages::NoActions);
        if (find_subroutine(run) >= 0) fatal_error_with_name(run, Messages::DuplicateSubroutine, run.TokenBuffer);
        if (program.subroutine_count == MaxSubroutines) fatal_error(run, Messages::TooManySubroutines);
        SubroutineEntry& entry = program.SubroutineTable[program.subroutine_count];
        std::memcpy(entry.name, run.TokenBuffer, sizeof entry.name);
        entry.start = run.reading.position;
        ++program.subroutine_count;
        do {
            if (!read_token(run))
                fatal_error_with_name_at(run, Messages::MissingSemicolon, entry.name, SourceSpan{opener, entry.start});
        } while (run.TokenBuffer[0] != ';');
        const int16_t main_start = run.reading.position;
        if (!read_token(run)) fatal_error(run, Messages::NoActions);
        if (run.TokenBuffer[0] != ':') {
            // The executor reads this token again as the main program's first.
            run.reading.position = main_start;
            return;
        }
    }
}

}  // namespace kospel
