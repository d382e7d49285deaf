// The source loader.
#include "frame/source_loader.h"

#include <cstdint>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/token_reader.h"
#include "platform/text_stream.h"

namespace kospel {

namespace {

// The source while it is read, closed whatever way the load ends.
class OpenSource {
public:
    OpenSource() = default;
    OpenSource(const OpenSource&) = delete;
    OpenSource& operator=(const OpenSource&) = delete;
    ~OpenSource() { text_close(stream); }
    TextStream stream{};
};

// Stops the load with an error placed at loaded index count, which stands
// for the original offset given: the comment or the character at fault.
[[noreturn]] void stop_loading(Run& run, LoadedText& text, const char* message, int count, std::size_t offset) {
    text.origins[count] = static_cast<int64_t>(offset);
    text.origins_known = count + 1;
    run.reading.token_start = static_cast<int16_t>(count);
    run.reading.position = static_cast<int16_t>(count);
    fatal_error(run, message);
}

// Reads the text into the SourceBuffer; returns the number of characters
// stored. Stops as soon as the buffer is full, leaving the rest unread.
int read_text(Run& run, LoadedText& text, TextStream& stream) {
    char* buffer = text.SourceBuffer;
    int64_t* origins = text.origins;
    int count = 0;
    int look_ahead = text_read_char(stream);
    while (look_ahead != EndOfText && count < static_cast<int>(SourceCapacity)) {
        if (look_ahead == '[') {
            const std::size_t opened = stream.offset;
            for (;;) {
                const int c = text_read_char(stream);
                if (c == EndOfText) stop_loading(run, text, Messages::MissingCommentEnd, count, opened);
                if (c == '[') stop_loading(run, text, Messages::NestedComment, count, stream.offset);
                if (c == ']') break;
            }
            look_ahead = text_read_char(stream);
            continue;
        }
        origins[count] = static_cast<int64_t>(stream.offset);
        buffer[count++] = static_cast<char>(look_ahead);
        look_ahead = text_read_char(stream);
        if (is_white_space(static_cast<unsigned char>(buffer[count - 1]))) {
            while (look_ahead != EndOfText && is_white_space(static_cast<unsigned char>(look_ahead)))
                look_ahead = text_read_char(stream);
        }
    }
    origins[count] = static_cast<int64_t>(stream.offset);
    text.origins_known = count + 1;
    return count;
}

}  // namespace

int64_t source_offset_of(const Run& run, int loaded_index) {
    const LoadedText& text = loaded(run);
    if (loaded_index < 0 || loaded_index >= text.origins_known) return -1;
    return text.origins[loaded_index];
}

void load_text(Run& run, LoadedText& text, const Source& source) {
    text.origins_known = 0;
    OpenSource open;
    if (source.path != nullptr) {
        if (!text_open_file(open.stream, source.path)) {
            run.long_message = Messages::FileNotFound;
            run.long_message.replace(run.long_message.find("%s"), 2, source.path);
            fatal_error(run, run.long_message.c_str());
        }
    } else if (source.in_memory) {
        text_open_memory(open.stream, source.bytes, source.size);
    }
    if (!open.stream.open && !text_open_file(open.stream, "kospel.dat")) fatal_error(run, Messages::NoSource);
    const int count = read_text(run, text, open.stream);
    text_close(open.stream);
    if (count == static_cast<int>(SourceCapacity))
        stop_loading(run, text, Messages::TooMuchSource, count, static_cast<std::size_t>(text.origins[count]));
    text.SourceBuffer[count] = '\0';
    text.last_index = static_cast<int16_t>(count - 1);
}

}  // namespace kospel
