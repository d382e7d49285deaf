// Writing trace lines. The formats hold only %d, filled from the event's
// numbers in order, and %s, the stored name; everything else is copied. Each
// format is cut into its pieces while compiling, so a line is a few copies of
// known length and its numbers, with no walk over its format.
#include "trace/trace_line.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "core/limits.h"

namespace kospel {

namespace {

// The longest literal run between two fields of a format.
constexpr std::size_t LongestRun = 40;

// A literal run of a format and the field behind it.
struct FormatPiece {
    char text[LongestRun];
    std::size_t length;
    char field;  // 'd' or 's' after the run; 0 for none
};

constexpr int MaxPieces = 16;

struct CutFormat {
    FormatPiece pieces[MaxPieces];
    int count;
};

constexpr bool is_field(const char* f) { return f[0] == '%' && (f[1] == 'd' || f[1] == 's'); }

constexpr CutFormat cut_format(const char* f) {
    CutFormat cut{};
    for (FormatPiece* piece = &cut.pieces[0];; ++f) {
        if (*f == '\0') break;
        if (is_field(f)) {
            piece->field = *++f;
            piece = &cut.pieces[++cut.count];
            continue;
        }
        piece->text[piece->length++] = *f;
    }
    ++cut.count;
    return cut;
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

constexpr int pieces_of(const char* f) {
    int pieces = 1;
    for (; *f != '\0'; ++f)
        if (is_field(f)) ++pieces, ++f;
    return pieces;
}

constexpr std::size_t longest_run(const char* f) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (; *f != '\0'; ++f) {
        if (is_field(f)) {
            run = 0;
            ++f;
        } else if (++run > longest) {
            longest = run;
        }
    }
    return longest;
}

#define KOSPEL_CHECK_FORMAT(name, member, draws, ink, format, fields)                                         \
    static_assert(pieces_of(format) <= MaxPieces, "trace format of " #name " too cut up");        \
    static_assert(longest_run(format) <= LongestRun, "trace format of " #name " has a long run"); \
    static_assert(longest_line(format) <= TraceLineCapacity, "trace line of " #name " too long");
KOSPEL_EVENTS(KOSPEL_CHECK_FORMAT, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_CHECK_FORMAT

constexpr CutFormat Cuts[EventKindCount] = {
#define KOSPEL_CUT_FORMAT(kind, member, draws, ink, format, fields) cut_format(format),
    KOSPEL_EVENTS(KOSPEL_CUT_FORMAT, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_CUT_FORMAT
};

// An event's fields as its line takes them: the numbers in their order, and
// the name.
struct LineFields {
    Value numbers[MaxEventNumbers];
    const char* name;
};

// The digits of 0 to 999, and their count: most numbers of a trace (places,
// angles, counts) are below 1000, and such a number is then one copy of its
// digits and one length; a larger one is its hundreds, themselves below
// 1000, and then its last two digits. Made while compiling.
struct Digits {
    char text[1000][3];
    uint8_t count[1000];
    constexpr Digits() : text{}, count{} {
        for (int i = 0; i < 1000; ++i) {
            const int digits = i < 10 ? 1 : i < 100 ? 2 : 3;
            for (int d = digits - 1, rest = i; d >= 0; --d, rest /= 10) text[i][d] = static_cast<char>('0' + rest % 10);
            count[i] = static_cast<uint8_t>(digits);
        }
    }
};

constexpr Digits SmallNumbers;

static_assert(-int{std::numeric_limits<Value>::min()} / 100 < 1000, "a value's hundreds are a small number");

char* write_small(char* out, unsigned small) {
    std::memcpy(out, SmallNumbers.text[small], 3);
    return out + SmallNumbers.count[small];
}

// The decimal digits of v, with a minus sign when negative: what
// std::to_chars writes, in a third of its time.
char* write_decimal(char* out, Value v) {
    int wide = v;
    if (wide < 0) {
        *out++ = '-';
        wide = -wide;
    }
    const auto magnitude = static_cast<unsigned>(wide);
    if (magnitude < 1000) return write_small(out, magnitude);
    out = write_small(out, magnitude / 100);
    const unsigned pair = magnitude % 100;
    out[0] = static_cast<char>('0' + pair / 10);
    out[1] = static_cast<char>('0' + pair % 10);
    return out + 2;
}

char* write_name(char* out, const char* name) {
    for (int c = 0; c < LongestName && name[c] != '\0'; ++c) *out++ = name[c];
    return out;
}

// One piece of a line: its literal run, then its field.
template <int Kind, int Index>
char* write_piece(char* out, const LineFields& line) {
    constexpr const FormatPiece& piece = Cuts[Kind].pieces[Index];
    std::memcpy(out, piece.text, piece.length);
    out += piece.length;
    if constexpr (piece.field == 'd') {
        constexpr int number = [] {
            int before = 0;
            for (int i = 0; i < Index; ++i) before += Cuts[Kind].pieces[i].field == 'd' ? 1 : 0;
            return before;
        }();
        out = write_decimal(out, line.numbers[number]);
    } else if constexpr (piece.field == 's') {
        if (line.name != nullptr) out = write_name(out, line.name);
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
    LineFields line{};
    char* end = out;
    switch (event.kind) {
#define KOSPEL_NUMBER_FIELD(field) line.numbers[count++] = fields.field;
#define KOSPEL_NAME_FIELD(field) line.name = fields.field;
#define KOSPEL_LINE_CASE(kind, member, draws, ink, format, field_list)                         \
    case EventKind::kind: {                                                        \
        [[maybe_unused]] const auto& fields = event.member;                        \
        [[maybe_unused]] int count = 0;                                            \
        field_list end = write_line<static_cast<int>(EventKind::kind)>(out, line); \
        break;                                                                     \
    }
        KOSPEL_EVENTS(KOSPEL_LINE_CASE, KOSPEL_NUMBER_FIELD, KOSPEL_NAME_FIELD)
#undef KOSPEL_LINE_CASE
#undef KOSPEL_NAME_FIELD
#undef KOSPEL_NUMBER_FIELD
    }
    return static_cast<std::size_t>(end - out);
}

}  // namespace kospel
