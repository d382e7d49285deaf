// Writing trace lines. The formats hold only %d, filled from the event's
// numbers in order, and %s, the stored name; everything else is copied.
#include "trace/trace_line.h"

#include <array>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "core/limits.h"

namespace kospel {

namespace {

// The digits of 0 to 999, left-aligned in the first three of four bytes,
// and their count in the fourth. A number below 1000 is then one copy of
// four bytes and one length; what lies beyond its digits is written over by
// the rest of the line, or left in the room behind it.
struct SmallNumbers {
    char text[1000][4];
    constexpr SmallNumbers() : text{} {
        for (int i = 0; i < 1000; ++i) {
            const int digits = i < 10 ? 1 : i < 100 ? 2 : 3;
            for (int d = digits - 1, rest = i; d >= 0; --d, rest /= 10) text[i][d] = static_cast<char>('0' + rest % 10);
            text[i][3] = static_cast<char>(digits);
        }
    }
};

constexpr SmallNumbers Small;

// "00" to "99": the last two digits of a larger number.
struct DigitPairs {
    char text[100][2];
    constexpr DigitPairs() : text{} {
        for (int i = 0; i < 100; ++i) {
            text[i][0] = static_cast<char>('0' + i / 10);
            text[i][1] = static_cast<char>('0' + i % 10);
        }
    }
};

constexpr DigitPairs Pairs;

[[gnu::always_inline]] inline char* write_small(char* out, unsigned small) {
    std::memcpy(out, Small.text[small], 4);
    return out + Small.text[small][3];
}

// The decimal digits of v, with a minus sign when negative. Most numbers of
// a trace (places, angles, counts) are below 1000; a larger one is its
// hundreds, themselves below 1000, and then its last two digits.
static_assert(-int{std::numeric_limits<Value>::min()} / 100 < 1000, "a value's hundreds are a small number");

[[gnu::always_inline]] inline char* write_decimal(char* out, Value v) {
    int wide = v;
    if (wide < 0) {
        *out++ = '-';
        wide = -wide;
    }
    const auto magnitude = static_cast<unsigned>(wide);
    if (magnitude < 1000) return write_small(out, magnitude);
    out = write_small(out, magnitude / 100);
    std::memcpy(out, Pairs.text[magnitude % 100], 2);
    return out + 2;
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

// Stored names come from tokens and so have at most MaxTokenLength
// characters, but a name is copied up to the most a name's storage holds.
constexpr int LongestName = static_cast<int>(NameCapacity) - 1;

// The longest line a format can give: its literal text, six characters a
// value ("-32768") and the longest name.
constexpr std::size_t longest_line(const char* f) {
    std::size_t length = 0;
    for (; *f != '\0'; ++f) {
        if (is_field(f)) {
            length += f[1] == 'd' ? 6 : LongestName;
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

// The smallest whole block that holds a run: a short run is one or two
// stores rather than four.
constexpr std::size_t block_for(std::size_t length) {
    return length == 0 ? 0 : length <= 8 ? 8 : length <= 16 ? 16 : PieceText;
}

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

// One piece of a line: its literal run, in the smallest block that holds
// it, then its field.
template <int Kind, int Index>
[[gnu::always_inline]] inline char* write_piece(char* out, const LineFields& line) {
    constexpr const FormatPiece& piece = Cuts[Kind].pieces[Index];
    if constexpr (block_for(piece.length) > 0) {
        std::memcpy(out, piece.text, block_for(piece.length));
        out += piece.length;
    }
    if constexpr (piece.field == 'd') {
        constexpr int number = [] {
            int before = 0;
            for (int i = 0; i < Index; ++i) before += Cuts[Kind].pieces[i].field == 'd' ? 1 : 0;
            return before;
        }();
        out = write_decimal(out, number < line.count ? line.numbers[number] : Value{0});
    } else if constexpr (piece.field == 's') {
        if (line.name != nullptr) {
            for (int c = 0; c < LongestName && line.name[c] != '\0'; ++c) *out++ = line.name[c];
        }
    }
    return out;
}

template <int Kind, int... Index>
[[gnu::always_inline]] inline char* write_pieces(char* out, const LineFields& line,
                                                 std::integer_sequence<int, Index...>) {
    ((out = write_piece<Kind, Index>(out, line)), ...);
    return out;
}

template <int Kind>
[[gnu::always_inline]] inline char* write_line(char* out, const LineFields& line) {
    return write_pieces<Kind>(out, line, std::make_integer_sequence<int, Cuts[Kind].count>{});
}

// One writer a kind, each reading its own member's fields by name.
#define KOSPEL_NUMBER_FIELD(field) fields.field,
#define KOSPEL_NAME_FIELD(field) NameField{fields.field},
#define KOSPEL_LINE_WRITER(kind, member, format, field_list)                                       \
    void write_##member(const Event& event, char*& out) {                                          \
        [[maybe_unused]] const auto& fields = event.member;                                        \
        out = write_line<static_cast<int>(EventKind::kind)>(out, collect(field_list FieldsEnd{})); \
    }
KOSPEL_EVENTS(KOSPEL_LINE_WRITER, KOSPEL_NUMBER_FIELD, KOSPEL_NAME_FIELD)
#undef KOSPEL_LINE_WRITER
#undef KOSPEL_NAME_FIELD
#undef KOSPEL_NUMBER_FIELD

// A byte that names no kind gives no line.
void write_nothing(const Event&, char*&) {}

static_assert(std::is_same_v<std::underlying_type_t<EventKind>, uint8_t>, "a writer for every value of a kind");

// ORDER EVENTS: entry k writes kind k, as the list gives the kinds.
constexpr std::array<TraceLineWriter, 256> all_writers() {
    std::array<TraceLineWriter, 256> writers{};
    for (TraceLineWriter& writer : writers) writer = &write_nothing;
    std::size_t kind = 0;
#define KOSPEL_WRITER_ENTRY(kind_name, member, format, fields) writers[kind++] = &write_##member;
    KOSPEL_EVENTS(KOSPEL_WRITER_ENTRY, KOSPEL_NO_FIELD, KOSPEL_NO_FIELD)
#undef KOSPEL_WRITER_ENTRY
    return writers;
}

}  // namespace

constinit const std::array<TraceLineWriter, 256> TraceLineWriters = all_writers();

}  // namespace kospel
