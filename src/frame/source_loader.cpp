// The source loader.
#include "frame/source_loader.h"

#include <cstdint>

#include "commands/random.h"
#include "commands/turtle.h"
#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/output.h"
#include "core/run_state.h"
#include "core/token_reader.h"
#include "platform/clock.h"
#include "platform/text_stream.h"

namespace kospel {

namespace {

TextStream SourceFile;  // the source while it is being loaded

// Where each loaded character stood in the text as given, and where a comment
// that stopped the loading begins (-1: none): a page or an editor marks
// places in the text its user wrote, not in the reduced copy the run reads.
int32_t Origins[SourceCapacity];
int32_t LoadErrorOrigin = -1;

[[noreturn]] void comment_error(const char* message, std::size_t origin) {
    LoadErrorOrigin = static_cast<int32_t>(origin);
    fatal_error(message);
}

// Reads the text into the SourceBuffer; returns the number of characters
// stored. Stops as soon as the buffer is full, leaving the rest unread.
int read_text(TextStream& stream) {
    char* buffer = State.SourceBuffer;
    int count = 0;
    int look_ahead = text_read_char(stream);
    while (look_ahead != EndOfText && count < static_cast<int>(SourceCapacity)) {
        if (look_ahead == '[') {
            const std::size_t opened = stream.char_start;
            for (;;) {
                const int c = text_read_char(stream);
                if (c == EndOfText) comment_error(Messages::MissingCommentEnd, opened);
                if (c == '[') comment_error(Messages::NestedComment, stream.char_start);
                if (c == ']') break;
            }
            look_ahead = text_read_char(stream);
            continue;
        }
        Origins[count] = static_cast<int32_t>(stream.char_start);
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

bool open_source_file(const char* path) { return text_open_file(SourceFile, path); }

void open_source_memory(const unsigned char* bytes, std::size_t size) { text_open_memory(SourceFile, bytes, size); }

void close_source() { text_close(SourceFile); }

const int32_t* source_origins() { return Origins; }

int32_t load_error_origin() { return LoadErrorOrigin; }

void load_source() {
    LoadErrorOrigin = -1;
    seed_random(static_cast<uint16_t>(clock_seconds() & 0xFFFF));
    if (!SourceFile.open && !text_open_file(SourceFile, "kospel.dat")) fatal_error(Messages::NoSource);
    const int count = read_text(SourceFile);
    text_close(SourceFile);
    if (count == static_cast<int>(SourceCapacity)) {
        LoadErrorOrigin = Origins[count - 1];
        fatal_error(Messages::TooMuchSource);
    }
    take_loaded_text(count);
    State.variable_count = 0;
    State.variable_index = 0;
    if (!current_output().set_up_display()) fatal_error(Messages::NoDisplay);
    start_turtle();
}

}  // namespace kospel
