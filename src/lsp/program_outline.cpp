// The outline of a program's text.
#include "lsp/program_outline.h"

#include <unordered_set>

#include "commands/command_table.h"
#include "core/token_reader.h"

namespace kospel {

namespace {

// The language stops reading its file at a Ctrl-Z, as a text file of old.
constexpr char EndOfFile = 0x1A;

bool white(char c) { return is_white_space(static_cast<unsigned char>(c)); }

// Behind the comment that opens at begin: behind its `]`, or the end.
std::size_t comment_end(std::string_view text, std::size_t begin) {
    const std::size_t close = text.find(']', begin + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

// Splits the text into tokens and comments, as the loader and the token
// reader together do: comments leave nothing, so a comment with characters
// on both sides joins them into one token.
void split_text(std::string_view text, Outline& outline) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (white(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '[') {
            const std::size_t end = comment_end(text, i);
            outline.comments.push_back(OutlineComment{i, end});
            i = end;
            continue;
        }
        OutlineToken token{i, i, TokenRole::Unknown, -1, -1, 0, false};
        while (i < text.size() && !white(text[i])) {
            if (text[i] != '[') {
                ++i;
                continue;
            }
            std::size_t after = i;
            while (after < text.size() && text[after] == '[') after = comment_end(text, after);
            if (after >= text.size() || white(text[after])) break;  // the comments stand behind the token
            for (std::size_t c = i; c < after; c = comment_end(text, c))
                outline.comments.push_back(OutlineComment{c, comment_end(text, c)});
            token.comment_inside = true;
            i = after;
        }
        token.end = i;
        outline.tokens.push_back(token);
    }
}

char first_char(std::string_view text, const OutlineToken& token) { return text[token.begin]; }

// Gives the tokens of one stretch of actions their parts, following the
// executor: a command takes the operands its row names, a condition three
// tokens and then all up to its `?`.
class ActionWalker {
public:
    ActionWalker(std::string_view text, Outline& outline) : text_(text), outline_(outline) {}

    void walk(int from, int to) {
        int k = from;
        while (k < to) k = action(k, to);
    }

private:
    OutlineToken& at(int k) { return outline_.tokens[static_cast<std::size_t>(k)]; }

    int action(int k, int to) {
        OutlineToken& token = at(k);
        token.depth = static_cast<int>(open_.size());
        switch (first_char(text_, token)) {
        case ';':
        case ')':
        case '!':
        case '}':
            token.role = TokenRole::Structure;
            close(k);
            return k + 1;
        case '(':
        case '{':
            token.role = TokenRole::Structure;
            open_.push_back(k);
            return condition(k + 1, to);
        default:
            break;
        }
        const std::string name = token_name(text_, token);
        token.command = command_row(name);
        if (token.command >= 0) {
            token.role = TokenRole::Command;
            int next = k + 1;
            for (const char* letter = CommandTable[token.command].operands; *letter != '\0' && next < to;
                 ++letter, ++next) {
                OutlineToken& operand = at(next);
                operand.depth = token.depth;
                operand.role = *letter == 'v' ? TokenRole::VariableSet : value_role(operand);
            }
            return next;
        }
        token.role = definition_of_name(outline_, name) >= 0 ? TokenRole::Call : TokenRole::Unknown;
        return k + 1;
    }

    TokenRole value_role(const OutlineToken& operand) const {
        const char c = first_char(text_, operand);
        return (c >= '0' && c <= '9') || c == '-' ? TokenRole::Number : TokenRole::VariableValue;
    }

    // The three tokens of a condition, then those passed over up to its `?`.
    int condition(int k, int to) {
        const int depth = static_cast<int>(open_.size());
        for (int part = 0; part < 3 && k < to; ++part, ++k) {
            at(k).depth = depth;
            at(k).role = part == 1 ? TokenRole::Operator : value_role(at(k));
        }
        while (k < to && first_char(text_, at(k)) != '?') {
            at(k).depth = depth;
            at(k).role = TokenRole::PassedOver;
            ++k;
        }
        if (k < to) {
            at(k).depth = depth;
            at(k).role = TokenRole::Structure;
            at(k).partner = open_.back();
            ++k;
        }
        return k;
    }

    // Pairs a closing token with the opener it ends, where there is one.
    void close(int k) {
        OutlineToken& token = at(k);
        const char c = first_char(text_, token);
        if (c == ';') return;
        const char opener = c == '}' ? '{' : '(';
        if (open_.empty() || first_char(text_, at(open_.back())) != opener) return;
        const int open = open_.back();
        if (c == '!') {
            // The else part goes on to the `)`; the `!` pairs with its `(`.
            token.partner = open;
            token.depth = static_cast<int>(open_.size()) - 1;
            return;
        }
        open_.pop_back();
        token.depth = static_cast<int>(open_.size());
        token.partner = open;
        at(open).partner = k;
    }

    std::string_view text_;
    Outline& outline_;
    std::vector<int> open_;  // the loops and conditionals open where the walk stands
};

// The definitions at the head, as the prescan finds them.
void read_head(std::string_view text, Outline& outline) {
    const int count = static_cast<int>(outline.tokens.size());
    int k = 0;
    while (k < count && first_char(text, outline.tokens[static_cast<std::size_t>(k)]) == ':') {
        OutlineDefinition definition{{}, k, -1, -1};
        outline.tokens[static_cast<std::size_t>(k)].role = TokenRole::Opener;
        if (k + 1 >= count) {
            outline.definitions.push_back(definition);
            k = count;
            break;
        }
        definition.name_token = k + 1;
        OutlineToken& name = outline.tokens[static_cast<std::size_t>(k + 1)];
        name.role = TokenRole::SubroutineName;
        definition.name = token_name(text, name);
        int end = k + 2;
        while (end < count && first_char(text, outline.tokens[static_cast<std::size_t>(end)]) != ';') ++end;
        if (end < count) {
            definition.closer = end;
            outline.tokens[static_cast<std::size_t>(end)].role = TokenRole::Closer;
        }
        outline.definitions.push_back(definition);
        k = end + 1;
    }
    outline.main_start = k < count ? k : count;
}

}  // namespace

int definition_of_name(const Outline& outline, std::string_view name) {
    for (std::size_t i = 0; i < outline.definitions.size(); ++i)
        if (outline.definitions[i].name_token >= 0 && same_name(outline.definitions[i].name, name))
            return static_cast<int>(i);
    return -1;
}

std::string token_name(std::string_view text, const OutlineToken& token) {
    std::string name;
    for (std::size_t i = token.begin; i < token.end;) {
        if (text[i] == '[') {
            i = comment_end(text, i);
            continue;
        }
        name += text[i++];
    }
    return name;
}

int token_at(const Outline& outline, std::size_t offset) {
    // Tokens are in order: the last that begins at or before offset.
    std::size_t low = 0;
    std::size_t high = outline.tokens.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (outline.tokens[middle].begin <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0) return -1;
    const OutlineToken& token = outline.tokens[low - 1];
    return offset <= token.end ? static_cast<int>(low - 1) : -1;
}

Outline outline_text(std::string_view text) {
    Outline outline;
    const std::size_t stop = text.find(EndOfFile);
    outline.text_end = stop == std::string_view::npos ? text.size() : stop;
    const std::string_view read = text.substr(0, outline.text_end);
    split_text(read, outline);
    read_head(read, outline);
    ActionWalker walker(read, outline);
    for (const OutlineDefinition& definition : outline.definitions) {
        if (definition.name_token < 0) continue;
        const int end = definition.closer >= 0 ? definition.closer : static_cast<int>(outline.tokens.size());
        ActionWalker body(read, outline);
        body.walk(definition.name_token + 1, end);
    }
    walker.walk(outline.main_start, static_cast<int>(outline.tokens.size()));
    // A name that is neither a command nor a subroutine but a variable's is
    // that variable, written where no command reads it (behind a misspelt
    // command, say): rename and references must find it there too.
    std::unordered_set<std::string> variables;
    for (const OutlineToken& token : outline.tokens)
        if (token.role == TokenRole::VariableSet || token.role == TokenRole::VariableValue)
            variables.insert(upper_name(token_name(read, token)));
    for (OutlineToken& token : outline.tokens)
        if (token.role == TokenRole::Unknown && variables.count(upper_name(token_name(read, token))) > 0)
            token.role = TokenRole::VariableValue;
    return outline;
}

}  // namespace kospel
