// Formatting trace lines. The formats hold only %d, filled from the event's
// values in order, and %s, the stored name; everything else is copied.
#include "trace/trace_output.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "trace/keyboard.h"

namespace kospel {

namespace {

// "00" to "99", for writing two digits at a time.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text{} {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};

constexpr DigitPairs Pairs;

// The decimal digits of v, with a minus sign when negative, written straight
// into place: the length is known before the first digit.
char* write_decimal(char* out, Value v) {
    int wide = v;
    if (wide < 0) {
        *out++ = '-';
        wide = -wide;
    }
    const int digits = wide < 10 ? 1 : wide < 100 ? 2 : wide < 1000 ? 3 : wide < 10000 ? 4 : 5;
    char* end = out + digits;
    while (wide >= 10) {
        const int pair = wide % 100;
        wide /= 100;
        *--end = Pairs.text[2 * pair + 1];
        *--end = Pairs.text[2 * pair];
    }
    if (end != out) *--end = static_cast<char>('0' + wide);
    return out + digits;
}

// Each format is cut once into literal runs, each followed by a field or by
// nothing, and every run is kept in a padded block that is copied whole: a
// line is a few fixed-size copies rather than a walk over its format.
constexpr std::size_t PieceText = 32;

struct FormatPiece {
    char text[PieceText];  // the literal run, padded
    uint8_t length;        // characters of it that count
    char field;            // 'd' or 's' after the run; 0 for none
    uint8_t offset;        // where the field's value lies in an Event
};

constexpr bool is_field(const char* f) { return f[0] == '%' && (f[1] == 'd' || f[1] == 's'); }

// Pieces a format needs: one a field plus one, and one more for every
// PieceText characters of a run.
constexpr int pieces_needed(const char* f) {
    int pieces = 1;
    std::size_t run = 0;
    for (; *f != '\0'; ++f) {
        if (is_field(f)) {
            ++pieces;
            run = 0;
            ++f;
        } else if (++run > PieceText) {
            ++pieces;
            run = 1;
        }
    }
    return pieces;
}

// The longest line a format can give: its literal text, six characters a
// value ("-32768") and a name of the 17 that a stored name may hold.
constexpr std::size_t longest_line(const char* f) {
    std::size_t length = 0;
    for (; *f != '\0'; ++f) {
        if (is_field(f)) {
            length += f[1] == 'd' ? 6 : 17;
            ++f;
        } else {
            ++length;
        }
    }
    return length;
}

constexpr int MaxPieces = 16;

// A padded copy may write a whole block past the line's end.
// Fields of the format: its %d, or its %s.
constexpr int fields_of(const char* f, char kind) {
    int count = 0;
    for (; *f != '\0'; ++f)
        if (is_field(f)) count += *++f == kind;
    return count;
}

// Each line's %d has a NUMBER field of its event and its %s the NAME field.
#define KOSPEL_COUNT_FIELD(field) +1
#define KOSPEL_NO_FIELD(field)
#define KOSPEL_CHECK_FORMAT(name, member, format, fields)                                      \
    static_assert(pieces_needed(format) <= MaxPieces, "trace format of " #name " too cut up"); \
    static_assert(longest_line(format) + PieceText <= TraceLineCapacity, "trace line of " #name " too long");
KOSPEL_EVENTS(KOSPEL_CHECK_FORMAT, KOSPEL_NO_FIELD, KOSPEL_NO_FIELD)
#undef KOSPEL_CHECK_FORMAT
#define KOSPEL_CHECK_NUMBERS(name, member, format, fields) \
    static_assert(fields_of(format, 'd') <= 0 fields, "trace line of " #name " has a %d without a NUMBER field");
KOSPEL_EVENTS(KOSPEL_CHECK_NUMBERS, KOSPEL_COUNT_FIELD, KOSPEL_NO_FIELD)
#undef KOSPEL_CHECK_NUMBERS
#define KOSPEL_CHECK_NAME(name, member, format, fields) \
    static_assert(fields_of(format, 's') == 0 fields, "trace line of " #name " and its NAME field disagree");
KOSPEL_EVENTS(KOSPEL_CHECK_NAME, KOSPEL_NO_FIELD, KOSPEL_COUNT_FIELD)
#undef KOSPEL_CHECK_NAME

struct CutFormat {
    FormatPiece pieces[MaxPieces];
    int count;
};

struct CutFormats {
    CutFormat formats[EventKindCount];
    CutFormats() {
        for (int kind = 0; kind < EventKindCount; ++kind) {
            CutFormat& cut = formats[kind];
            const EventLayout& layout = EventLayouts[kind];
            int numbers = 0;
            cut.count = 0;
            FormatPiece* piece = &cut.pieces[0];
            *piece = {};
            for (const char* f = EventFormats[kind]; *f != '\0'; ++f) {
                if (is_field(f)) {
                    piece->field = *++f;
                    piece->offset = piece->field == 'd' ? layout.number_offsets[numbers++] : layout.name_offset;
                    piece = &cut.pieces[++cut.count];
                    *piece = {};
                    continue;
                }
                if (piece->length == PieceText) {
                    piece = &cut.pieces[++cut.count];
                    *piece = {};
                }
                piece->text[piece->length++] = *f;
            }
            ++cut.count;
        }
    }
};

const CutFormats Formats;

}  // namespace

std::size_t format_trace_line(const Event& event, char* out) {
    char* const begin = out;
    const CutFormat& cut = Formats.formats[static_cast<int>(event.kind)];
    for (int i = 0; i < cut.count; ++i) {
        const FormatPiece& piece = cut.pieces[i];
        std::memcpy(out, piece.text, PieceText);
        out += piece.length;
        if (piece.field == 'd') {
            out = write_decimal(out, event_number_at(event, piece.offset));
        } else if (piece.field == 's') {
            // Stored names come from tokens: at most 15 characters.
            if (const char* name = event_name_at(event, piece.offset)) {
                for (int c = 0; c < 17 && name[c] != '\0'; ++c) *out++ = name[c];
            }
        }
    }
    return static_cast<std::size_t>(out - begin);
}

namespace {

// A trace that was not all written never ends with exit status 0.
[[noreturn]] void trace_lost() { fatal_error(Messages::TraceWriteFailed); }

}  // namespace

void TraceOutput::report(const Event& event) {
    bool delivered;
    if (char* place = sink_.room(TraceLineCapacity)) {
        delivered = sink_.wrote_line(format_trace_line(event, place));
    } else {
        char line[TraceLineCapacity];
        delivered = sink_.write_line(line, format_trace_line(event, line));
    }
    if (!delivered) trace_lost();
}

void TraceOutput::report_maths(MathsReport report) { std::fputs(maths_report_text(report), stderr); }

void TraceOutput::wait_for_key() {
    // The waiting line must be seen before the wait, wherever it goes.
    if (!sink_.flush()) trace_lost();
    if (keyboard_ != nullptr) keyboard_->wait_for_key();
}

void TraceOutput::close_output() {
    if (!sink_.flush()) trace_lost();
}

}  // namespace kospel
