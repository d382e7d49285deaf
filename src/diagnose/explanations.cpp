// The explanations' rows and the formatting of their templates. Only the
// part of ICU MessageFormat that the rows use is read here (simple, plural
// and select arguments, quoting), with English's plural rule: the page's
// catalogues are formatted by a full implementation, so what a row may use
// is bounded by what both read alike.
#include "diagnose/explanations.h"

#include <charconv>

namespace kospel {

const ExplanationRow ExplanationRows[ExplanationKindCount] = {
#define KOSPEL_EXPLANATION_ROW(kind, id, text) {id, text},
    KOSPEL_EXPLANATIONS(KOSPEL_EXPLANATION_ROW)
#undef KOSPEL_EXPLANATION_ROW
};

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

const std::string* value_of(const ExplanationArgs& args, std::string_view name) {
    for (const auto& [key, value] : args)
        if (key == name) return &value;
    return nullptr;
}

// Whether a quote mark at i starts quoted text: it does before a character
// that would otherwise mean something.
bool starts_quote(std::string_view pattern, std::size_t i, bool in_plural) {
    if (i + 1 >= pattern.size()) return false;
    const char next = pattern[i + 1];
    return next == '{' || next == '}' || next == '|' || (in_plural && next == '#');
}

// The index just behind the quoted text that starts at the quote mark at i,
// its text appended to out.
std::size_t read_quoted(std::string_view pattern, std::size_t i, std::string* out) {
    ++i;
    while (i < pattern.size()) {
        if (pattern[i] == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                if (out != nullptr) out->push_back('\'');
                i += 2;
                continue;
            }
            return i + 1;
        }
        if (out != nullptr) out->push_back(pattern[i]);
        ++i;
    }
    return i;
}

// The index of the brace that closes the one at open, or the pattern's size.
std::size_t closing_brace(std::string_view pattern, std::size_t open) {
    int depth = 0;
    std::size_t i = open;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'' && i + 1 < pattern.size() && pattern[i + 1] == '\'') {
            i += 2;
        } else if (c == '\'' && starts_quote(pattern, i, true)) {
            i = read_quoted(pattern, i, nullptr);
        } else {
            if (c == '{') ++depth;
            if (c == '}' && --depth == 0) return i;
            ++i;
        }
    }
    return pattern.size();
}

void format_into(std::string& out, std::string_view pattern, const ExplanationArgs& args, const std::string* number);

// The sub-message of a plural or select argument's options chosen by key
// (an exact "=n" first for a plural), or by other.
void choose(std::string& out, std::string_view options, const std::string& value, bool plural,
            const ExplanationArgs& args) {
    std::string_view chosen;
    std::string_view other;
    bool found = false;
    bool exact = false;
    long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    const bool one = error == std::errc{} && end == value.data() + value.size() && number == 1;
    std::size_t i = 0;
    while (i < options.size()) {
        while (i < options.size() && is_space(options[i])) ++i;
        const std::size_t key_start = i;
        while (i < options.size() && options[i] != '{' && !is_space(options[i])) ++i;
        const std::string_view key = options.substr(key_start, i - key_start);
        while (i < options.size() && options[i] != '{') ++i;
        if (i >= options.size()) break;
        const std::size_t close = closing_brace(options, i);
        const std::string_view body = options.substr(i + 1, close - i - 1);
        i = close + 1;
        if (key == "other") {
            other = body;
        } else if (plural && key.size() > 1 && key[0] == '=') {
            if (key.substr(1) == value && !exact) {
                chosen = body;
                found = exact = true;
            }
        } else if (!found && (plural ? key == "one" && one : key == value)) {
            chosen = body;
            found = true;
        }
    }
    const std::string_view body = found ? chosen : other;
    format_into(out, body, args, plural ? &value : nullptr);
}

void format_into(std::string& out, std::string_view pattern, const ExplanationArgs& args, const std::string* number) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                out.push_back('\'');
                i += 2;
            } else if (starts_quote(pattern, i, number != nullptr)) {
                i = read_quoted(pattern, i, &out);
            } else {
                out.push_back(c);
                ++i;
            }
        } else if (c == '#' && number != nullptr) {
            out += *number;
            ++i;
        } else if (c == '{') {
            const std::size_t close = closing_brace(pattern, i);
            const std::string_view argument = pattern.substr(i + 1, close - i - 1);
            i = close + 1;
            const std::size_t comma = argument.find(',');
            const std::string_view name = trimmed(argument.substr(0, comma));
            const std::string* value = value_of(args, name);
            if (value == nullptr) {
                out.push_back('{');
                out += name;
                out.push_back('}');
                continue;
            }
            if (comma == std::string_view::npos) {
                out += *value;
                continue;
            }
            const std::string_view rest = argument.substr(comma + 1);
            const std::size_t second = rest.find(',');
            const std::string_view type = trimmed(rest.substr(0, second));
            const std::string_view options = second == std::string_view::npos ? "" : rest.substr(second + 1);
            choose(out, options, *value, type == "plural", args);
        } else {
            out.push_back(c);
            ++i;
        }
    }
}

}  // namespace

std::string format_message(std::string_view pattern, const ExplanationArgs& args) {
    std::string out;
    format_into(out, pattern, args, nullptr);
    return out;
}

Explanation explain(ExplanationKind kind, ExplanationArgs args) {
    const ExplanationRow& row = ExplanationRows[static_cast<int>(kind)];
    std::string text = format_message(row.english, args);
    return Explanation{row.id, std::move(args), std::move(text)};
}

}  // namespace kospel
