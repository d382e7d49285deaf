// The source loader.
#include "frame/source_loader.h"

#include "commands/handlers.h"
#include "commands/random.h"
#include "core/output.h"
#include "core/run_state.h"
#include "core/token_reader.h"
#include "frame/fatal_error.h"
#include "platform/clock.h"

namespace {

// Reads the text into the SourceBuffer; returns the number of characters
// stored. Stops as soon as the buffer is full, leaving the rest unread.
int read_text(TextStream& stream) {
    char* buffer = State.SourceBuffer;
    int count = 0;
    int look_ahead = text_read_char(stream);
    while (look_ahead != EndOfText && count < static_cast<int>(SourceCapacity)) {
        if (look_ahead == '[') {
            for (;;) {
                const int c = text_read_char(stream);
                if (c == EndOfText) fatal_error("Missing ']' in source");
                if (c == '[') fatal_error("Comments may not be nested - two '['s found");
                if (c == ']') break;
            }
            look_ahead = text_read_char(stream);
            continue;
        }
        buffer[count++] = static_cast<char>(look_ahead);
        look_ahead = text_read_char(stream);
        if (is_white_space(static_cast<unsigned char>(buffer[count - 1]))) {
            while (look_ahead != EndOfText && is_white_space(static_cast<unsigned char>(look_ahead)))
                look_ahead = text_read_char(stream);
        }
    }
    return count;
}

}  // namespace

void load_source() {
    seed_random(static_cast<uint16_t>(clock_seconds() & 0xFFFF));
    if (!State.source_file.open && !text_open_file(State.source_file, "kospel.dat"))
        fatal_error("You must type source into 'kospel.dat' or specify file on command line");
    const int count = read_text(State.source_file);
    text_close(State.source_file);
    if (count == static_cast<int>(SourceCapacity)) fatal_error("Too much source code");
    State.SourceBuffer[count] = '\0';
    State.last_index = static_cast<int16_t>(count - 1);
    State.position = 0;
    State.variable_count = 0;
    State.variable_index = 0;

    if (!State.output->set_up_display()) fatal_error("Must have a VGA");
    State.turtle = TurtleState{320, 240, 0, 1};
    command_cls();
}
