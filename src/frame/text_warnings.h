// Openers that a loaded text never closes. The language runs such a text to a
// quiet end (a loop whose `}` is missing simply stops where the text stops),
// so an editor warns of them before any run, without changing what a run does.
#pragma once

#include <cstdint>

namespace kospel {

enum class TextWarningKind : uint8_t {
    LoopNotClosed,           // a `{` with no `}` that balances it
    ConditionalNotClosed,    // a `(` with neither its `!` nor its `)`
    ConditionalWithoutElse,  // a `(` whose `)` comes with no `!` before it
    ElseNotClosed,           // a `!` with no `)` that ends its else part
};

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
