// The scan for openers that are never closed: one pass over the tokens with a
// fixed stack of the openers still open. It follows the passes of the
// executor, which count tokens by their first character: `(` opens a
// conditional, whose `!` starts the else part, which its `)` closes; `{` opens
// a loop, which its `}` closes.
#include "frame/text_warnings.h"

namespace kospel {
namespace {

bool is_white(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0x20 || (byte >= 0x09 && byte <= 0x0d);
}

struct Token {
    int start;
    int end;  // start == end: the text has ended
};

struct Scan {
    const char* text;
    int length;
    int position;  // where the next token is looked for
    TextWarnings& warnings;

    enum class Open : uint8_t { Conditional, Else, Loop };
    struct Opener {
        Open kind;
        Token token;
    };
    Opener open[MaxOpenDepth];
    int depth;  // openers in open[]

    Token next_token() {
        while (position < length && is_white(text[position])) ++position;
        const int start = position;
        while (position < length && !is_white(text[position])) ++position;
        return Token{start, position};
    }

    char first(Token token) const { return text[token.start]; }

    void warn(TextWarningKind kind, Token token) {
        if (warnings.count == MaxTextWarnings) {
            warnings.more = true;
            return;
        }
        warnings.items[warnings.count++] = TextWarning{kind, token.start, token.end};
    }

    // The warning for an opener that is still open where its part ends.
    void warn_open(const Opener& opener) {
        switch (opener.kind) {
        case Open::Conditional: warn(TextWarningKind::ConditionalNotClosed, opener.token); break;
        case Open::Else: warn(TextWarningKind::ElseNotClosed, opener.token); break;
        case Open::Loop: warn(TextWarningKind::LoopNotClosed, opener.token); break;
        }
    }

    // False once the nesting is too deep to follow.
    bool push(Open kind, Token token) {
        if (depth == MaxOpenDepth) {
            warnings.more = true;
            return false;
        }
        open[depth++] = Opener{kind, token};
        return true;
    }

    // Takes one token of a body or of the main program; false to stop.
    bool take(Token token) {
        switch (first(token)) {
        case '(': return push(Open::Conditional, token);
        case '!':
            if (depth > 0 && open[depth - 1].kind == Open::Conditional) {
                open[depth - 1] = Opener{Open::Else, token};
                return true;
            }
            // A second `!` in an else part shares its `)`; any other `!`
            // passes over what follows up to a `)` that balances it.
            if (depth > 0 && open[depth - 1].kind == Open::Else) return true;
            return push(Open::Else, token);
        case ')':
            if (depth == 0 || open[depth - 1].kind == Open::Loop) return true;  // a stray `)` does nothing
            if (open[depth - 1].kind == Open::Conditional) {
                warn(TextWarningKind::ConditionalWithoutElse, open[depth - 1].token);
            }
            --depth;
            return true;
        case '{': return push(Open::Loop, token);
        case '}': {
            int loop = depth - 1;
            while (loop >= 0 && open[loop].kind != Open::Loop) --loop;
            if (loop < 0) return true;  // no loop to close: the run itself reports it
            while (depth - 1 > loop) warn_open(open[--depth]);
            --depth;
            return true;
        }
        default: return true;
        }
    }

    // What is still open where a part ends: a definition's `;` or the text's end.
    void close_part() {
        for (int i = 0; i < depth; ++i) warn_open(open[i]);
        depth = 0;
    }

    void run() {
        Token token = next_token();
        // The head of definitions: `:`, a name, the body up to its `;`.
        while (token.end > token.start && first(token) == ':') {
            const Token name = next_token();
            if (name.end == name.start) return;
            token = next_token();
            while (token.end > token.start && first(token) != ';') {
                if (!take(token)) return;
                token = next_token();
            }
            if (token.end == token.start) return;  // no `;`: the prescan reports it
            close_part();
            token = next_token();
        }
        while (token.end > token.start) {
            if (!take(token)) return;
            token = next_token();
        }
        close_part();
    }
};

// In the order of their places: a conditional closed without its `!` is
// found at its `)`, before the openers around it that are never closed.
void sort_by_place(TextWarnings& warnings) {
    for (int i = 1; i < warnings.count; ++i) {
        const TextWarning item = warnings.items[i];
        int j = i;
        for (; j > 0 && warnings.items[j - 1].start > item.start; --j) warnings.items[j] = warnings.items[j - 1];
        warnings.items[j] = item;
    }
}

}  // namespace

void scan_text_warnings(const char* text, int length, TextWarnings& warnings) {
    warnings.count = 0;
    warnings.more = false;
    if (text == nullptr || length <= 0) return;
    Scan scan{text, length, 0, warnings, {}, 0};
    scan.run();
    sort_by_place(warnings);
}

const char* const TextWarningNames[TextWarningKindCount] = {
#define KOSPEL_TEXT_WARNING_NAME(kind, message) #kind,
    KOSPEL_TEXT_WARNINGS(KOSPEL_TEXT_WARNING_NAME)
#undef KOSPEL_TEXT_WARNING_NAME
};

const char* text_warning_message(TextWarningKind kind) {
    static constexpr const char* Messages[TextWarningKindCount] = {
#define KOSPEL_TEXT_WARNING_MESSAGE(kind, message) message,
        KOSPEL_TEXT_WARNINGS(KOSPEL_TEXT_WARNING_MESSAGE)
#undef KOSPEL_TEXT_WARNING_MESSAGE
    };
    return Messages[static_cast<int>(kind)];
}

}  // namespace kospel
