// Openers that a loaded text never closes. The language runs such a text to a
// quiet end (a loop whose `}` is missing simply stops where the text stops),
// so an editor warns of them before any run, without changing what a run does.
#pragma once

#include <cstdint>

namespace kospel {

// ORDER WARNINGS: one row a kind of warning: its name and its sentence, for a
// person reading the program. Tools that show or key warnings (the
// diagnostics' codes, the page) take them from here.
#define KOSPEL_TEXT_WARNINGS(WARNING)                                                                             \
    /* a `{` with no `}` that balances it */                                                                      \
    WARNING(LoopNotClosed, "This '{' is never closed with '}': the run ends quietly inside the loop")             \
    /* a `(` with neither its `!` nor its `)` */                                                                  \
    WARNING(ConditionalNotClosed, "This '(' is never closed with '!' and ')': the run may end quietly inside it") \
    /* a `(` whose `)` comes with no `!` before it */                                                             \
    WARNING(ConditionalWithoutElse,                                                                               \
            "This '(' has no '!' before its ')': when the condition is false, the run passes over everything "    \
            "up to the next '!' (write '! )' for an empty else part)")                                            \
    /* a `!` with no `)` that ends its else part */                                                               \
    WARNING(ElseNotClosed, "This '!' is never closed with ')': the run may end quietly inside its else part")

enum class TextWarningKind : uint8_t {
#define KOSPEL_TEXT_WARNING_ENUM(kind, message) kind,
    KOSPEL_TEXT_WARNINGS(KOSPEL_TEXT_WARNING_ENUM)
#undef KOSPEL_TEXT_WARNING_ENUM
};

constexpr int TextWarningKindCount = 0
#define KOSPEL_TEXT_WARNING_COUNT(kind, message) +1
    KOSPEL_TEXT_WARNINGS(KOSPEL_TEXT_WARNING_COUNT)
#undef KOSPEL_TEXT_WARNING_COUNT
    ;

// The kinds' names, indexed by TextWarningKind, for tools that key warnings.
extern const char* const TextWarningNames[TextWarningKindCount];

struct TextWarning {
    TextWarningKind kind;
    int start;  // index in the loaded text of the opener's first character
    int end;    // one past the opener token's last character
};

// A text full of warnings needs only its first few to show where to begin.
inline constexpr int MaxTextWarnings = 32;
// Openers nested deeper than this are not followed: no program a person
// writes comes near it, and the scan keeps its openers in a fixed array.
inline constexpr int MaxOpenDepth = 256;

struct TextWarnings {
    int count;                           // warnings kept, at most MaxTextWarnings
    bool more;                           // more were found than kept, or nesting too deep to follow
    TextWarning items[MaxTextWarnings];  // in the order of their places in the text
};

// Scans a loaded text (comments removed; its length characters) the way the
// prescan and the executor split it: tokens between white space, each known
// by its first character; the definitions at its head each closed at their
// `;`, the main program at the text's end. Fills warnings; allocates nothing.
void scan_text_warnings(const char* text, int length, TextWarnings& warnings);

// The warning in a sentence, for a person reading the program.
const char* text_warning_message(TextWarningKind kind);

}  // namespace kospel
