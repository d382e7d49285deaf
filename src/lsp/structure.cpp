// The shape of a document: its symbols, what folds, the colours of its
// tokens, and its canonical layout.
#include "lsp/features.h"

#include "lsp/formatter.h"

namespace kospel {

namespace {

// The semantic token types, in the order of the legend: an index here is a
// type's number in the tokens' data.
enum class SemanticType : int { Keyword, Function, Variable, Number, Comment, Operator, None };
// The order must follow SemanticType, whose values index this list. None comes last and has no
// name here, so it must not reach the tokens' data.
constexpr const char* SemanticTypeNames[] = {"keyword", "function", "variable", "number", "comment", "operator"};
// Modifiers are a set of bits, the legend's entry n being 1 << n: declaration is entry 0 and so
// has the value 1. A second entry would be 2.
constexpr int DeclarationModifier = 1;

SemanticType semantic_type(TokenRole role) {
    switch (role) {
    case TokenRole::Command: return SemanticType::Keyword;
    case TokenRole::SubroutineName:
    case TokenRole::Call: return SemanticType::Function;
    case TokenRole::VariableSet:
    case TokenRole::VariableValue: return SemanticType::Variable;
    case TokenRole::Number: return SemanticType::Number;
    case TokenRole::Opener:
    case TokenRole::Closer:
    case TokenRole::Structure:
    case TokenRole::Operator: return SemanticType::Operator;
    // These roles get no colour of their own and are left out of the data.
    case TokenRole::PassedOver:
    case TokenRole::Unknown: return SemanticType::None;
    }
    return SemanticType::None;
}

// The last token of a definition: its `;`, or the last of its body.
int definition_end(const Outline& outline, const OutlineDefinition& definition) {
    if (definition.closer >= 0) return definition.closer;
    const int next = definition.opener + 1;
    // Without a closer the definition is taken to reach up to the main program. With the opener at
    // 0 and main_start at 5 the loop ends on token 4; with no token between, the name or else the
    // opener is the end.
    int end = definition.name_token >= 0 ? definition.name_token : definition.opener;
    for (int t = next; t < outline.main_start; ++t) end = t;
    return end;
}

nlohmann::json folding(int64_t start, int64_t end, const char* kind) {
    nlohmann::json range = {{"startLine", start}, {"endLine", end}};
    // The kind is optional in the protocol, so a null pointer leaves the member out rather than
    // sending a null.
    if (kind != nullptr) range["kind"] = kind;
    return range;
}

}  // namespace

nlohmann::json range_json(const LspRange& range) {
    return {{"start", {{"line", range.start.line}, {"character", range.start.character}}},
            {"end", {{"line", range.end.line}, {"character", range.end.character}}}};
}

nlohmann::json range_json(const LineIndex& lines, std::size_t begin, std::size_t end) {
    return range_json(lines.range(begin, end));
}

nlohmann::json document_symbols(const Document& document) {
    const Outline& outline = document.outline;
    const LineIndex lines(document.text);
    nlohmann::json symbols = nlohmann::json::array();
    constexpr int Function = 12;
    constexpr int Module = 2;
    for (const OutlineDefinition& definition : outline.definitions) {
        // A definition still without a name has nothing to show, and its name_token of -1 would
        // index far outside the tokens once cast to size_t.
        if (definition.name_token < 0) continue;
        const OutlineToken& opener = outline.tokens[static_cast<std::size_t>(definition.opener)];
        const OutlineToken& name = outline.tokens[static_cast<std::size_t>(definition.name_token)];
        const OutlineToken& last = outline.tokens[static_cast<std::size_t>(definition_end(outline, definition))];
        // The protocol wants selectionRange to lie inside range, which holds because range starts
        // at the opener, before the name, and runs to the definition's last token.
        symbols.push_back({{"name", definition.name},
                           {"detail", "subroutine"},
                           {"kind", Function},
                           {"range", range_json(lines, opener.begin, last.end)},
                           {"selectionRange", range_json(lines, name.begin, name.end)}});
    }
    if (outline.main_start < static_cast<int>(outline.tokens.size())) {
        const OutlineToken& first = outline.tokens[static_cast<std::size_t>(outline.main_start)];
        const OutlineToken& last = outline.tokens.back();
        symbols.push_back({{"name", "main program"},
                           {"kind", Module},
                           {"range", range_json(lines, first.begin, last.end)},
                           {"selectionRange", range_json(lines, first.begin, first.end)}});
    }
    return symbols;
}

nlohmann::json folding_ranges(const Document& document) {
    const Outline& outline = document.outline;
    const LineIndex lines(document.text);
    nlohmann::json ranges = nlohmann::json::array();
    // The closing token's line stays in sight, as it does in most editors.
    auto fold_to_closer = [&](std::size_t open, std::size_t close, const char* kind) {
        const int64_t start = lines.position(open).line;
        const int64_t end = lines.position(close).line - 1;
        if (end > start) ranges.push_back(folding(start, end, kind));
    };
    for (const OutlineDefinition& definition : outline.definitions) {
        if (definition.closer < 0) continue;
        fold_to_closer(outline.tokens[static_cast<std::size_t>(definition.opener)].begin,
                       outline.tokens[static_cast<std::size_t>(definition.closer)].begin, nullptr);
    }
    for (const OutlineToken& token : outline.tokens) {
        const char c = document.text[token.begin];
        // Structure also covers other marks, so the first byte picks out the opening ones, which
        // gives one fold a pair. An opener still without a partner is skipped before its -1 is
        // used as an index.
        if (token.role != TokenRole::Structure || (c != '(' && c != '{') || token.partner < 0) continue;
        fold_to_closer(token.begin, outline.tokens[static_cast<std::size_t>(token.partner)].begin, nullptr);
    }
    for (const OutlineComment& comment : outline.comments) {
        const int64_t start = lines.position(comment.begin).line;
        // Unlike the folds above, a comment folds through its last line, so one over two lines
        // already folds.
        const int64_t end = lines.position(comment.end).line;
        if (end > start) ranges.push_back(folding(start, end, "comment"));
    }
    return ranges;
}

nlohmann::json semantic_tokens_legend() {
    return {{"tokenTypes", SemanticTypeNames}, {"tokenModifiers", {"declaration"}}};
}

// Builds the protocol's flat list, five numbers a token, where each position is relative to the
// token before. Tokens and comments therefore have to be added in the order of the text, and the
// two lists are merged on the way.
nlohmann::json semantic_tokens(const Document& document) {
    const Outline& outline = document.outline;
    const std::string_view text = document.text;
    const LineIndex lines(text);
    std::vector<int64_t> data;
    LspPosition previous{0, 0};
    auto add = [&](std::size_t begin, std::size_t end, SemanticType type, int modifiers) {
        const LspPosition start = lines.position(begin);
        const LspPosition stop = lines.position(end);
        // Empty stretches and those that cross a line are dropped before previous is touched, so
        // the next token is still measured from the last one really sent.
        if (stop.line != start.line || stop.character <= start.character) return;
        data.push_back(start.line - previous.line);
        data.push_back(start.line == previous.line ? start.character - previous.character : start.character);
        data.push_back(stop.character - start.character);
        data.push_back(static_cast<int64_t>(type));
        data.push_back(modifiers);
        previous = start;
    };
    // A comment over several lines is a token a line, for clients that take
    // no token across lines.
    auto add_comment = [&](const OutlineComment& comment) {
        // Each round adds the stretch up to a line break and then skips the whole run of breaks,
        // so CR LF and blank lines yield no empty tokens.
        std::size_t from = comment.begin;
        while (from < comment.end) {
            std::size_t stop = from;
            while (stop < comment.end && text[stop] != '\n' && text[stop] != '\r') ++stop;
            add(from, stop, SemanticType::Comment, 0);
            from = stop;
            while (from < comment.end && (text[from] == '\n' || text[from] == '\r')) ++from;
        }
    };
    // The next comment not yet added. It is shared by all the loops below and only moves forward,
    // so no comment is added twice.
    std::size_t c = 0;
    for (const OutlineToken& token : outline.tokens) {
        for (; c < outline.comments.size() && outline.comments[c].begin < token.begin; ++c)
            add_comment(outline.comments[c]);
        if (token.comment_inside) {
            // Such a token is shown by its comments alone: tokens may not overlap.
            for (; c < outline.comments.size() && outline.comments[c].begin < token.end; ++c)
                add_comment(outline.comments[c]);
            continue;
        }
        const SemanticType type = semantic_type(token.role);
        if (type != SemanticType::None)
            add(token.begin, token.end, type, token.role == TokenRole::SubroutineName ? DeclarationModifier : 0);
    }
    // Comments behind the last token, or all of them in a text without tokens, are still to be
    // added.
    for (; c < outline.comments.size(); ++c) add_comment(outline.comments[c]);
    return {{"data", data}};
}

nlohmann::json formatting_edits(const Document& document) {
    nlohmann::json edits = nlohmann::json::array();
    const std::optional<std::string> formatted = format_program(document.text);
    // No edits come back when the formatter gives no text or the layout is already canonical, so
    // formatting a second time need not touch the document.
    if (!formatted || *formatted == document.text) return edits;
    const LineIndex lines(document.text);
    // One edit replaces the whole text, so its range must be measured on the old text and not on
    // the formatted one.
    edits.push_back({{"range", range_json(lines, 0, document.text.size())}, {"newText", *formatted}});
    return edits;
}

}  // namespace kospel
