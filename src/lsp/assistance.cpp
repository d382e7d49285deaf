// Help while typing: what a name is (hover), what may come next
// (completion), and which operand of a command is being typed (signature).
#include "lsp/features.h"

#include <cstring>
#include <unordered_map>

#include "commands/command_table.h"
#include "lsp/command_manual.h"
#include "lsp/run_features.h"

namespace kospel {

namespace {

// "FORWARD value", the command as it is written with its operands.
std::string command_signature(int command) {
    std::string label = CommandTable[command].name;
    const CommandManualRow* row = manual_row_of_command(command);
    // With no manual row, or a row without operands, the label is the bare name and carries no
    // trailing blank. signature_help_at splits this label at its blanks to find each operand's
    // word, so the name and operands must stay separated by them.
    if (row != nullptr && row->operands[0] != '\0') {
        label += ' ';
        label += row->operands;
    }
    return label;
}

std::string command_effect(int command) {
    const CommandManualRow* row = manual_row_of_command(command);
    return row != nullptr ? row->effect : "";
}

// Protocol positions count lines from 0, while the hover text names them from 1 as an editor does.
int64_t line_of(const Document& document, std::size_t offset) {
    return position_of_offset(document.text, offset).line + 1;
}

// The first token that sets a variable of this name, or its first use.
int first_set(const Document& document, const std::string& name) {
    // Kept as a fallback only: a setting wins even when a use stands before it. With uses at
    // tokens 2 and 4 and a setting at token 9 the result is 9; without that setting it is 2, and
    // -1 when the name occurs in neither role.
    int first_use = -1;
    for (std::size_t t = 0; t < document.outline.tokens.size(); ++t) {
        const OutlineToken& token = document.outline.tokens[t];
        if (token.role != TokenRole::VariableSet && token.role != TokenRole::VariableValue) continue;
        if (!same_name(token_name(document.text, token), name)) continue;
        if (token.role == TokenRole::VariableSet) return static_cast<int>(t);
        if (first_use < 0) first_use = static_cast<int>(t);
    }
    return first_use;
}

nlohmann::json markdown(const std::string& value) { return {{"kind", "markdown"}, {"value", value}}; }

}  // namespace

// Joins up to two parts: what the outline says the token is, then what the document's analysed run
// tells of that place. The answer is null, the protocol's "no hover", when no token is at the
// position or both parts are empty.
nlohmann::json hover_at(const Document& document, LspPosition position) {
    const std::size_t offset = offset_of_position(document.text, position);
    const int t = token_at(document.outline, offset);
    if (t < 0) return nullptr;
    const OutlineToken& token = document.outline.tokens[static_cast<std::size_t>(t)];
    const LineIndex lines(document.text);
    std::string value;
    if (token.role == TokenRole::Command) {
        value = "**" + command_signature(token.command) + "**\n\n" + command_effect(token.command);
    } else {
        const SymbolAt symbol = symbol_at(document, offset);
        if (symbol.kind == SymbolAt::Kind::Subroutine) {
            const OutlineDefinition& definition = document.outline.definitions[static_cast<std::size_t>(symbol.definition)];
            const OutlineToken& name = document.outline.tokens[static_cast<std::size_t>(definition.name_token)];
            value = "**" + definition.name + "**: subroutine defined on line " +
                    std::to_string(line_of(document, name.begin));
        } else if (symbol.kind == SymbolAt::Kind::Variable) {
            const int first = first_set(document, symbol.name);
            value = "**" + symbol.name + "**: variable";
            if (first >= 0)
                value += ", first set on line " +
                         std::to_string(line_of(document, document.outline.tokens[static_cast<std::size_t>(first)].begin));
        }
    }
    // Asked whatever the token's role, so a token that got no text above still shows a hover when
    // the run has something to tell of it.
    const std::string run = run_hover(document, offset);
    if (!run.empty()) value += (value.empty() ? "" : "\n\n") + run;
    if (value.empty()) return nullptr;
    return {{"contents", markdown(value)}, {"range", range_json(lines, token.begin, token.end)}};
}

// The list is the same wherever the cursor stands: the client filters it by what has been typed.
// Marking it complete lets the client go on filtering without asking again at each key.
nlohmann::json completion_at(const Document& document, LspPosition position) {
    (void)position;
    // The protocol's own CompletionItemKind numbers, which choose the icon a client shows; they
    // can't be renumbered here.
    constexpr int Function = 3;
    constexpr int Variable = 6;
    constexpr int Keyword = 14;
    nlohmann::json items = nlohmann::json::array();
    // One index serves all the lookups below, where line_of would be handed the whole text again
    // for each name.
    const LineIndex lines(document.text);
    auto line_of_offset = [&](std::size_t offset) { return lines.position(offset).line + 1; };
    for (int command = 0; command < CommandCount; ++command) {
        items.push_back({{"label", CommandTable[command].name},
                         {"kind", Keyword},
                         {"detail", command_signature(command)},
                         {"documentation", command_effect(command)}});
    }
    for (const OutlineDefinition& definition : document.outline.definitions) {
        // A definition without a name token has no label to offer and no place to give.
        if (definition.name_token < 0) continue;
        const OutlineToken& name = document.outline.tokens[static_cast<std::size_t>(definition.name_token)];
        items.push_back({{"label", definition.name},
                         {"kind", Function},
                         {"detail", "subroutine, line " + std::to_string(line_of_offset(name.begin))}});
    }
    // Each variable once, as it is first written, with where it is first set.
    std::vector<std::string> names;
    std::unordered_map<std::string, int> first;  // by the name in capitals: its first setting, or first use
    for (std::size_t t = 0; t < document.outline.tokens.size(); ++t) {
        const OutlineToken& token = document.outline.tokens[t];
        if (token.role != TokenRole::VariableSet && token.role != TokenRole::VariableValue) continue;
        const std::string name = token_name(document.text, token);
        // An entry already there is left as it is, so added is true only for the first spelling
        // met, and names keeps that spelling in text order.
        const auto [entry, added] = first.try_emplace(upper_name(name), static_cast<int>(t));
        if (added) names.push_back(name);
        const OutlineToken& kept = document.outline.tokens[static_cast<std::size_t>(entry->second)];
        // Moves the entry from a use to the first setting, and only once, since a kept setting is
        // not replaced. If "value" is used at token 5 and "VALUE" set at token 8, the label stays
        // "value" and its line comes from token 8.
        if (token.role == TokenRole::VariableSet && kept.role != TokenRole::VariableSet) entry->second = static_cast<int>(t);
    }
    for (const std::string& name : names) {
        // The key must be made by upper_name as in the loop above; a missing key would be inserted
        // with 0 and point at the first token.
        const OutlineToken& token = document.outline.tokens[static_cast<std::size_t>(first[upper_name(name)])];
        items.push_back({{"label", name},
                         {"kind", Variable},
                         {"detail", "variable, first set on line " + std::to_string(line_of_offset(token.begin))}});
    }
    return {{"isIncomplete", false}, {"items", items}};
}

nlohmann::json signature_help_at(const Document& document, LspPosition position) {
    const std::size_t offset = offset_of_position(document.text, position);
    const Outline& outline = document.outline;
    // The last token that begins before the cursor, and whether the cursor
    // has left it (a blank typed after it).
    int last = -1;
    for (std::size_t t = 0; t < outline.tokens.size() && outline.tokens[t].begin < offset; ++t) last = static_cast<int>(t);
    if (last < 0) return nullptr;
    // A cursor right at the token's end still counts as typing it; a blank after it must come
    // first.
    const bool past = outline.tokens[static_cast<std::size_t>(last)].end < offset;
    // Looks at the last token and at most two before it. The nearest command settles the answer,
    // with its signature or with null.
    for (int c = last; c >= 0 && c >= last - 2; --c) {
        const OutlineToken& token = outline.tokens[static_cast<std::size_t>(c)];
        if (token.role != TokenRole::Command) continue;
        const int count = static_cast<int>(std::strlen(CommandTable[token.command].operands));
        // Operands finished before the cursor. For "FORWARD 10", a cursor at 7 gives -1, shown as
        // operand 0; at 8 or 9 it gives 0; at 11, past the number, it gives 1.
        const int typed = last - c - (past ? 0 : 1);
        // No help once every operand is finished. A command without operands shows its signature
        // only until the cursor leaves its name.
        if (typed >= count || (count == 0 && c != last)) return nullptr;
        const std::string label = command_signature(token.command);
        nlohmann::json parameters = nlohmann::json::array();
        // Each operand's word in the label, by its place there.
        std::size_t at = std::strlen(CommandTable[token.command].name);
        for (int p = 0; p < count; ++p) {
            // The protocol takes a parameter's label as a start and an exclusive end in the
            // signature's label: in "FORWARD value" the search starts at 7 and finds 8 to 13.
            const std::size_t begin = label.find_first_not_of(' ', at);
            // A label with fewer words than the table has operands just lists fewer parameters.
            if (begin == std::string::npos) break;
            std::size_t end = label.find(' ', begin);
            if (end == std::string::npos) end = label.size();
            parameters.push_back({{"label", {begin, end}}});
            at = end;
        }
        return {{"signatures",
                 {{{"label", label}, {"documentation", command_effect(token.command)}, {"parameters", parameters}}}},
                {"activeSignature", 0},
                {"activeParameter", typed < 0 ? 0 : typed}};
    }
    return nullptr;
}

}  // namespace kospel
