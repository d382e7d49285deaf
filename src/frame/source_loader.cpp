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

// The byte offset in the original text of each loaded character, and of the
// end of the loaded text behind them; valid below OffsetsKnown.
int64_t SourceOffsets[SourceCapacity + 1];
int OffsetsKnown = 0;

// Whether RAND's seed is fixed, and to what; otherwise the clock gives it.
bool SeedFixed = false;
uint16_t FixedSeed = 0;

// Stops the load with an error placed at loaded index count, which stands
// for the original offset given: the comment or the character at fault.
[[noreturn]] void stop_loading(const char* message, int count, std::size_t offset) {
    SourceOffsets[count] = static_cast<int64_t>(offset);
    OffsetsKnown = count + 1;
    State.token_start = static_cast<int16_t>(count);
    State.position = static_cast<int16_t>(count);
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
            const std::size_t opened = stream.offset;
            for (;;) {
                const int c = text_read_char(stream);
                if (c == EndOfText) stop_loading(Messages::MissingCommentEnd, count, opened);
                if (c == '[') stop_loading(Messages::NestedComment, count, stream.offset);
                if (c == ']') break;
            }
            look_ahead = text_read_char(stream);
            continue;
        }
        SourceOffsets[count] = static_cast<int64_t>(stream.offset);
        buffer[count++] = static_cast<char>(look_ahead);
        look_ahead = text_read_char(stream);
        if (is_white_space(static_cast<unsigned char>(buffer[count - 1]))) {
            while (look_ahead != EndOfText && is_white_space(static_cast<unsigned char>(look_ahead)))
                look_ahead = text_read_char(stream);
        }
    }
    SourceOffsets[count] = static_cast<int64_t>(stream.offset);
    OffsetsKnown = count + 1;
    return count;
}

}  // namespace

bool open_source_file(const char* path) {
    OffsetsKnown = 0;
    return text_open_file(SourceFile, path);
}

void open_source_memory(const unsigned char* bytes, std::size_t size) {
    OffsetsKnown = 0;
    text_open_memory(SourceFile, bytes, size);
}

void close_source() { text_close(SourceFile); }

void seed_from_clock() { SeedFixed = false; }

void seed_fixed(uint16_t seed) {
    SeedFixed = true;
    FixedSeed = seed;
}

int64_t loaded_offset(int loaded_index) {
    if (loaded_index < 0 || loaded_index >= OffsetsKnown) return -1;
    return SourceOffsets[loaded_index];
}

void load_source() {
    seed_random(SeedFixed ? FixedSeed : static_cast<uint16_t>(clock_seconds() & 0xFFFF));
    OffsetsKnown = 0;
    if (!SourceFile.open && !text_open_file(SourceFile, "kospel.dat")) fatal_error(Messages::NoSource);
    const int count = read_text(SourceFile);
    text_close(SourceFile);
    if (count == static_cast<int>(SourceCapacity))
        stop_loading(Messages::TooMuchSource, count, static_cast<std::size_t>(SourceOffsets[count]));
    take_loaded_text(count);
    State.variable_count = 0;
    State.variable_index = 0;
    if (!current_output().set_up_display()) fatal_error(Messages::NoDisplay);
    start_turtle();
}

}  // namespace kospel
