// Where a subroutine or variable is defined and used, and renaming it.
#include "lsp/features.h"

#include "commands/command_table.h"
#include "core/limits.h"
#include "core/token_reader.h"

namespace kospel {

namespace {

// Setting and reading a variable are two roles of one symbol, so every search here takes both. The
// outline also gives VariableValue to stray tokens that bear a variable's name, which brings them
// in as well.
bool is_variable(TokenRole role) { return role == TokenRole::VariableSet || role == TokenRole::VariableValue; }

// The tokens that name the symbol, in the order of the text.
std::vector<int> occurrences(const Document& document, const SymbolAt& symbol) {
    // Holds indexes into outline.tokens in ascending order. Callers turn away Kind::None first,
    // since any kind but Variable is searched here as a subroutine.
    std::vector<int> found;
    const Outline& outline = document.outline;
    for (std::size_t t = 0; t < outline.tokens.size(); ++t) {
        const OutlineToken& token = outline.tokens[t];
        // The role is tested before the name, so a variable and a subroutine of the same name stay
        // two symbols.
        const bool kind_matches = symbol.kind == SymbolAt::Kind::Variable
                                      ? is_variable(token.role)
                                      : token.role == TokenRole::Call || token.role == TokenRole::SubroutineName;
        // token_name leaves out comments inside the token, so a name split by a comment still
        // matches.
        if (kind_matches && same_name(token_name(document.text, token), symbol.name))
            found.push_back(static_cast<int>(t));
    }
    return found;
}

// Where a symbol is defined: a subroutine's name in its definition, a
// variable's first place where a command sets it (or, failing that, its first
// use).
int declaration_of(const Document& document, const SymbolAt& symbol, const std::vector<int>& uses) {
    // The index is used unchecked: symbol_at gives Kind::Subroutine only with a definition found,
    // and definition_of_name passes over definitions without a name token. Of two definitions with
    // one name, the first is taken.
    if (symbol.kind == SymbolAt::Kind::Subroutine)
        return document.outline.definitions[static_cast<std::size_t>(symbol.definition)].name_token;
    // Relies on uses being in text order. With a value at token 4 and a set at token 9, the answer
    // is 9, although 4 comes first.
    for (const int t : uses)
        if (document.outline.tokens[static_cast<std::size_t>(t)].role == TokenRole::VariableSet) return t;
    return uses.empty() ? -1 : uses.front();
}

nlohmann::json location(const LineIndex& lines, const std::string& uri, const OutlineToken& token) {
    return {{"uri", uri}, {"range", range_json(lines, token.begin, token.end)}};
}

// Why the language would not take this as a name, or nullptr. Braces count
// wherever they stand when a loop finds its header again, and brackets open
// and close comments, so a name holds none of them.
const char* unacceptable_name(const std::string& name) {
    // Tests run from the general to the particular, and the first that fails gives the reason. The
    // empty name must go first, because front() below needs a character.
    if (name.empty()) return "a name needs at least one character";
    if (name.size() > MaxTokenLength) return "a name has at most 15 characters";
    for (const char c : name) {
        if (is_white_space(static_cast<unsigned char>(c))) return "a name has no blanks";
        if (c == '[' || c == ']' || c == '{' || c == '}') return "a name holds no brackets or braces";
    }
    const char first = name.front();
    // The outline tells structure from names by the first character alone, so these are barred
    // only there: `A;` passes, while `;A` would be read as a closing token.
    if (first == ':' || first == ';' || first == '(' || first == ')' || first == '!' || first == '?')
        return "a name cannot begin with : ; ( ) ! or ?";
    // An operand that starts this way is taken for a number, so a variable renamed to `2X` would
    // no longer be one.
    if ((first >= '0' && first <= '9') || first == '-') return "a name cannot begin with a digit or -";
    // Commands are looked up before subroutines, so a call under such a name would become the
    // command.
    if (command_row(name) >= 0) return "that is the name of a command";
    return nullptr;
}

}  // namespace

SymbolAt symbol_at(const Document& document, std::size_t offset) {
    SymbolAt symbol;
    // token_at also accepts the offset just behind a token, so a cursor at the end of a name still
    // finds it.
    const int t = token_at(document.outline, offset);
    if (t < 0) return symbol;
    const OutlineToken& token = document.outline.tokens[static_cast<std::size_t>(t)];
    symbol.name = token_name(document.text, token);
    symbol.token = t;
    if (is_variable(token.role)) {
        symbol.kind = SymbolAt::Kind::Variable;
    } else if (token.role == TokenRole::Call || token.role == TokenRole::SubroutineName) {
        symbol.kind = SymbolAt::Kind::Subroutine;
        symbol.definition = definition_of_name(document.outline, symbol.name);
        // The name and token stay filled in, but callers go by the kind; None keeps a negative
        // definition from being used as an index.
        if (symbol.definition < 0) symbol.kind = SymbolAt::Kind::None;
    }
    return symbol;
}

nlohmann::json definition_at(const Document& document, const std::string& uri, LspPosition position) {
    const SymbolAt symbol = symbol_at(document, offset_of_position(document.text, position));
    if (symbol.kind == SymbolAt::Kind::None) return nullptr;
    const int declaration = declaration_of(document, symbol, occurrences(document, symbol));
    if (declaration < 0) return nullptr;
    const LineIndex lines(document.text);
    return location(lines, uri, document.outline.tokens[static_cast<std::size_t>(declaration)]);
}

nlohmann::json references_at(const Document& document, const std::string& uri, LspPosition position,
                             bool include_declaration) {
    const SymbolAt symbol = symbol_at(document, offset_of_position(document.text, position));
    if (symbol.kind == SymbolAt::Kind::None) return nlohmann::json::array();
    const std::vector<int> uses = occurrences(document, symbol);
    const int declaration = declaration_of(document, symbol, uses);
    const LineIndex lines(document.text);
    nlohmann::json result = nlohmann::json::array();
    for (const int t : uses)
        if (include_declaration || t != declaration)
            result.push_back(location(lines, uri, document.outline.tokens[static_cast<std::size_t>(t)]));
    return result;
}

nlohmann::json highlights_at(const Document& document, LspPosition position) {
    const SymbolAt symbol = symbol_at(document, offset_of_position(document.text, position));
    nlohmann::json result = nlohmann::json::array();
    if (symbol.kind == SymbolAt::Kind::None) return result;
    const LineIndex lines(document.text);
    // The protocol's numbers for highlight kinds.
    constexpr int Read = 2;
    constexpr int Write = 3;
    for (const int t : occurrences(document, symbol)) {
        const OutlineToken& token = document.outline.tokens[static_cast<std::size_t>(t)];
        const bool writes = token.role == TokenRole::VariableSet || token.role == TokenRole::SubroutineName;
        result.push_back({{"range", range_json(lines, token.begin, token.end)}, {"kind", writes ? Write : Read}});
    }
    return result;
}

nlohmann::json prepare_rename_at(const Document& document, LspPosition position) {
    const SymbolAt symbol = symbol_at(document, offset_of_position(document.text, position));
    if (symbol.kind == SymbolAt::Kind::None) return nullptr;
    // The range covers the whole token, with any comment inside it, while the placeholder is the
    // bare name. Whether the uses allow a rename is tested only in rename_at.
    const OutlineToken& token = document.outline.tokens[static_cast<std::size_t>(symbol.token)];
    const LineIndex lines(document.text);
    return {{"range", range_json(lines, token.begin, token.end)}, {"placeholder", symbol.name}};
}

nlohmann::json rename_at(const Document& document, const std::string& uri, LspPosition position,
                         const std::string& new_name, Refusal& refusal) {
    // The rename is all or nothing: each refusal sets the message and returns null, and edits
    // leave only once every use has passed.
    const SymbolAt symbol = symbol_at(document, offset_of_position(document.text, position));
    if (symbol.kind == SymbolAt::Kind::None) {
        refusal.message = "only a subroutine or a variable can be renamed";
        return nullptr;
    }
    if (const char* reason = unacceptable_name(new_name)) {
        refusal.message = "cannot rename to '" + new_name + "': " + reason;
        return nullptr;
    }
    // A name taken by another subroutine or variable would join the two.
    if (!same_name(new_name, symbol.name)) {
        // Done only for a name that differs under same_name; otherwise the symbol's own tokens
        // would be found and refuse the rename.
        for (const OutlineToken& token : document.outline.tokens) {
            const bool named = is_variable(token.role) || token.role == TokenRole::SubroutineName ||
                               token.role == TokenRole::Call;
            if (named && same_name(token_name(document.text, token), new_name)) {
                refusal.message = "cannot rename to '" + new_name + "': the name is taken";
                return nullptr;
            }
        }
    }
    const std::vector<int> uses = occurrences(document, symbol);
    const LineIndex lines(document.text);
    nlohmann::json edits = nlohmann::json::array();
    for (const int t : uses) {
        const OutlineToken& token = document.outline.tokens[static_cast<std::size_t>(t)];
        // The comment inside such a token would go with the old name.
        if (token.comment_inside) {
            refusal.message = "cannot rename '" + symbol.name + "': a comment stands inside one of its uses";
            return nullptr;
        }
        // A brace behind the first character, as in `X{`, leaves the token a name, yet replacing
        // it would change the count of braces.
        for (const char c : token_name(document.text, token)) {
            if (c == '{' || c == '}') {
                refusal.message = "cannot rename '" + symbol.name + "': its braces count where loops end";
                return nullptr;
            }
        }
        // Each range refers to the text before any edit, so a new name of another length needs no
        // shifting of later ranges.
        edits.push_back({{"range", range_json(lines, token.begin, token.end)}, {"newText", new_name}});
    }
    // The inner pair of braces makes an object with the uri as its key, not an array.
    return {{"changes", {{uri, edits}}}};
}

}  // namespace kospel
