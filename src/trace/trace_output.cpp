// Formatting trace lines. The formats hold only %d, filled from the event's
// values in order, and %s, the stored name; everything else is copied.
#include "trace/trace_output.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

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
#define KOSPEL_CHECK_FORMAT(name, member, format, fields)                                      \
    static_assert(pieces_needed(format) <= MaxPieces, "trace format of " #name " too cut up"); \
    static_assert(longest_line(format) + PieceText <= TraceLineCapacity, "trace line of " #name " too long");
#define KOSPEL_NO_FIELD(field)
KOSPEL_EVENTS(KOSPEL_CHECK_FORMAT, KOSPEL_NO_FIELD, KOSPEL_NO_FIELD)
#undef KOSPEL_CHECK_FORMAT

struct CutFormat {
    FormatPiece pieces[MaxPieces];
    int count;
};

// Cuts a format into its pieces; done while compiling, so a line's pieces
// and the number its fields are filled from are constants of its code.
constexpr CutFormat cut_format(const char* f) {
    CutFormat cut{};
    FormatPiece* piece = &cut.pieces[0];
    for (; *f != '\0'; ++f) {
        if (is_field(f)) {
            piece->field = *++f;
            piece = &cut.pieces[++cut.count];
            continue;
        }
        if (piece->length == PieceText) piece = &cut.pieces[++cut.count];
        piece->text[piece->length++] = *f;
    }
    ++cut.count;
    return cut;
}

constexpr CutFormat Cuts[EventKindCount] = {
#define KOSPEL_CUT_FORMAT(kind, member, format, fields) cut_format(format),
    KOSPEL_EVENTS(KOSPEL_CUT_FORMAT, KOSPEL_NO_FIELD, KOSPEL_NO_FIELD)
#undef KOSPEL_CUT_FORMAT
};

// An event's fields as its line takes them: the numbers in their order, and
// the name.
struct LineFields {
    Value numbers[MaxEventNumbers];
    const char* name;
    int count;
};

struct NameField {
    const char* text;
};
struct FieldsEnd {};

constexpr void put(LineFields& line, Value number) { line.numbers[line.count++] = number; }
constexpr void put(LineFields& line, NameField name) { line.name = name.text; }
constexpr void put(LineFields&, FieldsEnd) {}

template <class... Fields>
constexpr LineFields collect(Fields... fields) {
    LineFields line{};
    (put(line, fields), ...);
    return line;
}

// One piece of a line: its literal run copied whole, then its field.
template <int Kind, int Index>
char* write_piece(char* out, const LineFields& line) {
    constexpr const FormatPiece& piece = Cuts[Kind].pieces[Index];
    std::memcpy(out, piece.text, PieceText);
    out += piece.length;
    if constexpr (piece.field == 'd') {
        constexpr int number = [] {
            int before = 0;
            for (int i = 0; i < Index; ++i) before += Cuts[Kind].pieces[i].field == 'd' ? 1 : 0;
            return before;
        }();
        out = write_decimal(out, number < line.count ? line.numbers[number] : Value{0});
    } else if constexpr (piece.field == 's') {
        // Stored names come from tokens: at most 15 characters.
        if (line.name != nullptr) {
            for (int c = 0; c < 17 && line.name[c] != '\0'; ++c) *out++ = line.name[c];
        }
    }
    return out;
}

template <int Kind, int... Index>
char* write_pieces(char* out, const LineFields& line, std::integer_sequence<int, Index...>) {
    ((out = write_piece<Kind, Index>(out, line)), ...);
    return out;
}

template <int Kind>
char* write_line(char* out, const LineFields& line) {
    return write_pieces<Kind>(out, line, std::make_integer_sequence<int, Cuts[Kind].count>{});
}

}  // namespace

std::size_t format_trace_line(const Event& event, char* out) {
    char* end = out;
    switch (event.kind) {
#define KOSPEL_NUMBER_FIELD(field) fields.field,
#define KOSPEL_NAME_FIELD(field) NameField{fields.field},
#define KOSPEL_WRITE_LINE(kind, member, format, field_list)                                        \
    case EventKind::kind: {                                                                        \
        [[maybe_unused]] const auto& fields = event.member;                                        \
        end = write_line<static_cast<int>(EventKind::kind)>(out, collect(field_list FieldsEnd{})); \
        break;                                                                                     \
    }
        KOSPEL_EVENTS(KOSPEL_WRITE_LINE, KOSPEL_NUMBER_FIELD, KOSPEL_NAME_FIELD)
#undef KOSPEL_WRITE_LINE
#undef KOSPEL_NAME_FIELD
#undef KOSPEL_NUMBER_FIELD
    }
    return static_cast<std::size_t>(end - out);
}

namespace {

// A trace that was not all written never ends with exit status 0.
[[noreturn]] void trace_lost() { fatal_error(Messages::TraceWriteFailed); }

}  // namespace

bool TraceOutput::hand_over() {
    const bool delivered = next_ == room_ || sink_.wrote_line(static_cast<std::size_t>(next_ - room_));
    room_ = next_ = end_ = nullptr;
    return delivered;
}

void TraceOutput::report(const Event& event) {
    if (static_cast<std::size_t>(end_ - next_) >= TraceLineCapacity) {
        next_ += format_trace_line(event, next_);
        return;
    }
    // The room is used up (or there was none): the sink takes the lines in
    // it and gives new room, flushing when it must, just as it would have
    // for a line given on its own.
    if (!hand_over()) trace_lost();
    bool delivered;
    if (char* place = sink_.room(TraceLineCapacity)) {
        const std::size_t length = format_trace_line(event, place);
        if (!sink_.delivers_lines() && sink_.room_left() >= TraceLineCapacity) {
            room_ = place;
            next_ = place + length;
            end_ = place + sink_.room_left();
            return;
        }
        delivered = sink_.wrote_line(length);
    } else {
        char line[TraceLineCapacity];
        delivered = sink_.write_line(line, format_trace_line(event, line));
    }
    if (!delivered) trace_lost();
}

void TraceOutput::report_maths(MathsReport report) { std::fputs(maths_report_text(report), stderr); }

void TraceOutput::wait_for_key() {
    // The waiting line must be seen before the wait, wherever it goes.
    if (!hand_over() || !sink_.flush()) trace_lost();
    if (keyboard_ != nullptr) keyboard_->wait_for_key();
}

void TraceOutput::close_output() {
    if (!hand_over() || !sink_.flush()) trace_lost();
}

}  // namespace kospel
