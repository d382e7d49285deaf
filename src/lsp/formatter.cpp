// The canonical layout of a program.
#include "lsp/formatter.h"

#include <cstring>
#include <vector>

#include "commands/command_table.h"
#include "core/messages.h"
#include "core/token_reader.h"
#include "frame/run_sequence.h"
#include "lsp/program_outline.h"

namespace kospel {

namespace {

// A token or a comment that stands by itself, in the order of the text.
struct Item {
    std::size_t begin;
    std::size_t end;
    int token;         // its token, or -1 for a comment
    bool new_line;     // a line break stands between it and what comes before
    bool blank_line;   // an empty line does
    bool touching;     // nothing stands between it and what comes before
};

int display_width(std::string_view text) {
    int width = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return width;
}

class Layout {
public:
    Layout(std::string_view text, const Outline& outline) : text_(text), outline_(outline) {
        std::size_t c = 0;
        std::size_t previous_end = 0;
        auto add = [&](std::size_t begin, std::size_t end, int token) {
            int breaks = 0;
            for (std::size_t i = previous_end; i < begin; ++i)
                if (text[i] == '\n') ++breaks;
            items_.push_back(Item{begin, end, token, breaks > 0, breaks > 1, begin == previous_end && previous_end > 0});
            if (token >= 0) item_of_token_.push_back(static_cast<int>(items_.size()) - 1);
            previous_end = end;
        };
        for (std::size_t t = 0; t < outline.tokens.size(); ++t) {
            const OutlineToken& token = outline.tokens[t];
            for (; c < outline.comments.size() && outline.comments[c].begin < token.begin; ++c)
                add(outline.comments[c].begin, outline.comments[c].end, -1);
            // Comments inside the token belong to it.
            while (c < outline.comments.size() && outline.comments[c].begin < token.end) ++c;
            add(token.begin, token.end, static_cast<int>(t));
        }
        for (; c < outline.comments.size(); ++c) add(outline.comments[c].begin, outline.comments[c].end, -1);
    }

    std::string lay_out() {
        const int count = static_cast<int>(items_.size());
        int i = 0;
        for (const OutlineDefinition& definition : outline_.definitions) {
            const int opener = item_of_token_[static_cast<std::size_t>(definition.opener)];
            emit_range(i, opener, 0);
            // `: NAME` and what comments stand on its line.
            start_line(opener, 0);
            append(opener);
            i = opener + 1;
            if (definition.name_token >= 0) {
                const int name = item_of_token_[static_cast<std::size_t>(definition.name_token)];
                emit_range(i, name, 0, true);
                append(name);
                i = name + 1;
            }
            const int closer = definition.closer >= 0 ? item_of_token_[static_cast<std::size_t>(definition.closer)] : count;
            emit_range(i, closer, 1, false, true);
            if (closer < count) {
                start_line(closer, 0);
                append(closer);
                open_line_forced_ = true;
            }
            i = closer + 1;
        }
        emit_range(i, count, 0, false, i > 0 && !outline_.definitions.empty());
        return out_;
    }

private:
    const OutlineToken* token_of(int item) const {
        const int t = items_[static_cast<std::size_t>(item)].token;
        return t >= 0 ? &outline_.tokens[static_cast<std::size_t>(t)] : nullptr;
    }
    char first_of(int item) const { return text_[items_[static_cast<std::size_t>(item)].begin]; }
    std::string_view words(int item) const {
        const Item& it = items_[static_cast<std::size_t>(item)];
        return text_.substr(it.begin, it.end - it.begin);
    }
    bool is_opener(int item) const {
        const OutlineToken* token = token_of(item);
        return token != nullptr && token->role == TokenRole::Structure && (first_of(item) == '(' || first_of(item) == '{');
    }

    void start_line(int item, int indent) {
        if (!out_.empty()) {
            out_ += '\n';
            if (items_[static_cast<std::size_t>(item)].blank_line) out_ += '\n';
        }
        out_.append(static_cast<std::size_t>(indent * FormatIndent), ' ');
        line_open_ = false;
        open_line_forced_ = false;
    }
    // Appends an item that stays with what comes before it, unless it is a
    // comment that stood on a line of its own, which keeps its line.
    void append_kept(int item, int indent) {
        const Item& it = items_[static_cast<std::size_t>(item)];
        if (it.token < 0 && it.new_line) start_line(item, indent);
        append(item);
    }
    void append(int item) {
        // A comment written against a token stays against it: the blank
        // would be one more character of the loaded text, which has a limit.
        const Item& it = items_[static_cast<std::size_t>(item)];
        if (line_open_ && !it.touching) out_ += ' ';
        out_ += words(item);
        line_open_ = true;
    }

    // The items of [from, to) laid out at indent. inline_first: the first
    // stays on the current line; break_first: it starts a new line whatever
    // the text had.
    void emit_range(int from, int to, int indent, bool inline_first = false, bool break_first = false) {
        bool first = true;
        int i = from;
        while (i < to) {
            const Item& item = items_[static_cast<std::size_t>(i)];
            const bool comment = item.token < 0;
            bool new_line = item.new_line || !line_open_ || open_line_forced_;
            if (first && break_first) new_line = true;
            if (first && inline_first && line_open_ && !open_line_forced_) new_line = comment ? item.new_line : false;
            if (comment && !item.new_line && line_open_ && !open_line_forced_) new_line = false;
            first = false;
            if (is_opener(i)) {
                i = emit_block(i, to, indent, new_line);
                continue;
            }
            if (new_line) start_line(i, indent);
            append(i);
            const OutlineToken* token = token_of(i);
            ++i;
            if (token != nullptr && token->role == TokenRole::Command) {
                // The operands stay with their command, and any comment among them.
                int operands = static_cast<int>(std::char_traits<char>::length(CommandTable[token->command].operands));
                while (operands > 0 && i < to) {
                    if (token_of(i) != nullptr) --operands;
                    append_kept(i++, indent);
                }
            }
        }
    }

    // The item of the token paired with this item's, if it lies before limit.
    int partner_item(int item, int limit) const {
        const int partner = token_of(item)->partner;
        if (partner < 0) return -1;
        const int paired = item_of_token_[static_cast<std::size_t>(partner)];
        return paired < limit ? paired : -1;
    }

    // Whether items [from, to] go on one line of the room left at indent.
    bool fits(int from, int to, int indent) const {
        int width = indent * FormatIndent;
        for (int i = from; i <= to; ++i) {
            const Item& item = items_[static_cast<std::size_t>(i)];
            const std::string_view w = words(i);
            if (item.token < 0 && (item.new_line || w.find('\n') != std::string_view::npos)) return false;
            if (w.find('\n') != std::string_view::npos) return false;
            width += (i > from ? 1 : 0) + display_width(w);
        }
        return width <= FormatLineWidth;
    }

    // A loop or conditional whose opener is the item at open; returns the
    // item behind it.
    int emit_block(int open, int to, int indent, bool new_line) {
        const int close = partner_item(open, to);
        const int last = close >= 0 ? close : to - 1;
        const int line_indent = new_line ? indent : current_indent_of_line();
        if (fits(open, last, line_indent)) {
            if (new_line) start_line(open, indent);
            for (int i = open; i <= last; ++i) append(i);
            return last + 1;
        }
        // The header: the opener, its condition, up to its `?`.
        int header_end = open;
        for (int i = open + 1; i <= last; ++i) {
            const OutlineToken* token = token_of(i);
            if (token == nullptr) continue;
            if (token->partner == items_[static_cast<std::size_t>(open)].token && first_of(i) == '?') {
                header_end = i;
                break;
            }
            if (token->role != TokenRole::Operator && token->role != TokenRole::PassedOver &&
                token->role != TokenRole::Number && token->role != TokenRole::VariableValue)
                break;
            header_end = i;
        }
        if (new_line) start_line(open, indent);
        for (int i = open; i <= header_end; ++i) append_kept(i, indent);
        open_line_forced_ = true;
        const int body_end = close >= 0 ? close : to;
        int bang = -1;
        if (first_of(open) == '(') {
            for (int i = header_end + 1; i < body_end; ++i) {
                const OutlineToken* token = token_of(i);
                if (token != nullptr && first_of(i) == '!' && token->partner == items_[static_cast<std::size_t>(open)].token) {
                    bang = i;
                    break;
                }
            }
        }
        const int then_end = bang >= 0 ? bang : body_end;
        emit_range(header_end + 1, then_end, indent + 1, false, true);
        if (bang >= 0) {
            start_line(bang, indent);
            append(bang);
            open_line_forced_ = true;
            emit_range(bang + 1, body_end, indent + 1, false, true);
        }
        if (close >= 0) {
            start_line(close, indent);
            append(close);
            open_line_forced_ = true;
            return close + 1;
        }
        return to;
    }

    // The indent of the line being written, for a block that goes on it.
    int current_indent_of_line() const {
        const std::size_t start = out_.rfind('\n');
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        return display_width(std::string_view(out_).substr(from)) / FormatIndent + 1;
    }

    std::string_view text_;
    const Outline& outline_;
    std::vector<Item> items_;
    std::vector<int> item_of_token_;
    std::string out_;
    bool line_open_ = false;          // the line being written has something on it
    bool open_line_forced_ = false;   // what comes next goes on a new line (after a `;`, a header, a `}`)
};

// The tokens of a loaded text, split at its white space.
std::vector<std::string_view> loaded_tokens(const Run& run) {
    const LoadedView view = loaded_text(run);
    std::vector<std::string_view> tokens;
    int i = 0;
    while (i < view.length) {
        while (i < view.length && is_white_space(static_cast<unsigned char>(view.text[i]))) ++i;
        const int begin = i;
        while (i < view.length && !is_white_space(static_cast<unsigned char>(view.text[i]))) ++i;
        if (i > begin) tokens.emplace_back(view.text + begin, static_cast<std::size_t>(i - begin));
    }
    return tokens;
}

bool loads(const RunEnd& end) {
    if (end.status == 0 || end.message == nullptr) return true;
    for (const char* refused : {Messages::MissingCommentEnd, Messages::NestedComment, Messages::TooMuchSource})
        if (std::strcmp(end.message, refused) == 0) return false;
    return true;
}

}  // namespace

std::optional<std::string> format_program(std::string_view text) {
    const Outline outline = outline_text(text);
    if (outline.text_end != text.size()) return std::nullopt;
    for (const OutlineComment& comment : outline.comments)
        if (comment.end == 0 || text[comment.end - 1] != ']') return std::nullopt;
    Layout layout(text, outline);
    const std::string laid_out = layout.lay_out();

    SilentOutput silent;
    const auto before = make_run(silent);
    const auto after = make_run(silent);
    const RunEnd before_end = check_text(*before, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (!loads(before_end)) return std::nullopt;
    const std::vector<std::string_view> tokens = loaded_tokens(*before);
    // The text ends with a line break, unless that one character more would
    // take a text at the language's limit beyond it.
    for (const std::string& formatted : {laid_out.empty() ? laid_out : laid_out + "\n", laid_out}) {
        const RunEnd after_end =
            check_text(*after, reinterpret_cast<const unsigned char*>(formatted.data()), formatted.size());
        if (loads(after_end) && loaded_tokens(*after) == tokens) return formatted;
    }
    return std::nullopt;
}

}  // namespace kospel
