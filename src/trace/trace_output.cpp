// Formatting trace lines. The formats hold only %d, filled from the event's
// values in order, and %s, the stored name; everything else is copied.
#include "trace/trace_output.h"

#include <cstring>

#include "platform/keyboard.h"

namespace {

char* write_decimal(char* out, Value v) {
    int wide = v;
    if (wide < 0) {
        *out++ = '-';
        wide = -wide;
    }
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + wide % 10);
        wide /= 10;
    } while (wide != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

}  // namespace

std::size_t format_trace_line(const Event& event, char* out) {
    char* const begin = out;
    int next_value = 0;
    for (const char* f = EventFormats[static_cast<int>(event.kind)]; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            out = write_decimal(out, next_value < event.count ? event.values[next_value] : Value{0});
            ++next_value;
            ++f;
        } else if (f[0] == '%' && f[1] == 's') {
            // Stored names come from tokens: at most 15 characters.
            const char* name = event.name != nullptr ? event.name : "";
            std::size_t length = strnlen(name, 17);
            std::memcpy(out, name, length);
            out += length;
            ++f;
        } else {
            *out++ = *f;
        }
    }
    return static_cast<std::size_t>(out - begin);
}

void TraceOutput::report(const Event& event) {
    char line[TraceLineCapacity];
    sink_.write(line, format_trace_line(event, line));
    sink_.line_done();
}

void TraceOutput::wait_for_key() {
    // The waiting line must be seen before the wait, wherever it goes.
    sink_.flush();
    if (keyboard_ != nullptr) keyboard_->wait_for_key();
}
