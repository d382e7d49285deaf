// What the diagnostics say beyond the exact message. Each guess is the
// page's long-standing one ("Did you mean TURN?" one edit away in a short
// name, two in a longer one; a command read where its neighbour's operand
// was due), and the explanations of the mistakes beginners make most: tokens
// without spaces between them, a definition after the main program, a
// colour's name for its number, one operand too many, an opener never closed.
#include "diagnose/help.h"

#include <cstring>
#include <optional>

#include "commands/command_table.h"
#include "commands/handlers.h"
#include "diagnose/explanations.h"
#include "diagnose/suggestions.h"
#include "draw/palette.h"

namespace kospel {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The characters that mean something by themselves at a token's start.
bool is_structure(char c) { return c != '\0' && std::strchr("(){}!;:?", c) != nullptr; }
bool is_operator(char c) { return c == '<' || c == '>' || c == '='; }

// An operand that the run reads as a number: it begins with a digit or '-'.
bool is_number(std::string_view token) { return !token.empty() && (is_digit(token[0]) || token[0] == '-'); }

std::string line_of(const ProgramText& text, int t) {
    return std::to_string(text.place_of(text.token_range(t).begin).line);
}

void add(Diagnostic& diagnostic, ExplanationKind kind, ExplanationArgs args) {
    diagnostic.explanations.push_back(explain(kind, std::move(args)));
}

void fix(Diagnostic& diagnostic, std::string title, TextRange range, std::string replacement) {
    diagnostic.fixes.push_back(Fix{std::move(title), range, std::move(replacement)});
}

// "Did you mean TURN?", as a fix that puts the name in the token's place.
void did_you_mean(const ProgramText& text, int t, const std::string& name, Diagnostic& diagnostic) {
    Explanation why = explain(ExplanationKind::DidYouMean, {{"name", name}});
    fix(diagnostic, why.text, text.token_range(t), name);
    diagnostic.explanations.push_back(std::move(why));
}

// The nearest of the tokens before t that holds several tokens glued
// together, within the few an action spans.
std::optional<int> glued_near(const ProgramText& text, int t) {
    for (int back = 0; back <= 4 && t - back >= 0; ++back)
        if (is_glued(text.token_text(t - back))) return t - back;
    return std::nullopt;
}

bool tokens_need_spaces(const ProgramText& text, int t, Diagnostic& diagnostic) {
    const std::optional<int> glued = glued_near(text, t);
    if (!glued) return false;
    const std::string_view token = text.token_text(*glued);
    const std::string written = spaced(token);
    Explanation why = explain(ExplanationKind::TokensNeedSpaces, {{"token", std::string(token)}, {"spaced", written}});
    fix(diagnostic, "Write " + written, text.token_range(*glued), written);
    diagnostic.explanations.push_back(std::move(why));
    return true;
}

// The command before t whose operands t was read as, with which it became.
struct OperandOwner {
    int row;
    int index;
};
std::optional<OperandOwner> operand_owner(const ProgramText& text, int t) {
    for (int back = 1; back <= 2 && t - back >= 0; ++back) {
        const int row = command_row(text.token_text(t - back));
        if (row >= 0 && static_cast<int>(std::strlen(CommandTable[row].operands)) >= back)
            return OperandOwner{row, back - 1};
    }
    return std::nullopt;
}

// A colour's name where FG or BG wanted its number.
bool colour_name(const ProgramText& text, int t, std::string_view name, Diagnostic& diagnostic) {
    if (t < 1) return false;
    const int row = command_row(text.token_text(t - 1));
    if (row < 0 || (CommandTable[row].handler != &command_fg && CommandTable[row].handler != &command_bg)) return false;
    for (int colour = 0; colour < PaletteSize; ++colour) {
        // A name of two words is written as one token, with or without a
        // mark between them: lightblue, light_blue, light-blue.
        std::string joined;
        for (const char c : std::string_view(PaletteNames[colour]))
            if (c != ' ') joined.push_back(c);
        std::string written;
        for (const char c : name)
            if (c != '_' && c != '-') written.push_back(c);
        if (!same_name(written, joined)) continue;
        const std::string number = std::to_string(colour);
        add(diagnostic, ExplanationKind::ColourName, {{"name", std::string(name)}, {"number", number}});
        fix(diagnostic, "Write " + number + " (" + PaletteNames[colour] + ")", text.token_range(t), number);
        return true;
    }
    return false;
}

void help_with_variable(const ProgramText& text, int t, const std::string& name, Diagnostic& diagnostic) {
    if (tokens_need_spaces(text, t, diagnostic)) return;
    if (command_row(name) >= 0) {
        const std::optional<OperandOwner> owner = operand_owner(text, t);
        if (!owner) {
            add(diagnostic, ExplanationKind::CommandWhereNumberDue, {{"name", name}});
            return;
        }
        const CommandEntry& command = CommandTable[owner->row];
        // The one operand is its number or its variable; of two, the first or second.
        const char* position = std::strlen(command.operands) == 1 ? (command.operands[0] == 'v' ? "variable" : "number")
                               : owner->index == 0                ? "first"
                                                                  : "second";
        add(diagnostic, ExplanationKind::CommandAsOperand,
            {{"command", command.name}, {"operands", command.operands}, {"name", name}, {"position", position}});
        return;
    }
    for (const std::string& subroutine : text.subroutine_names()) {
        if (!same_name(subroutine, name)) continue;
        add(diagnostic, ExplanationKind::SubroutineAsVariable, {{"name", name}});
        return;
    }
    if (colour_name(text, t, name, diagnostic)) return;
    if (const std::optional<std::string> guess = nearest_name(name, text.variable_names()))
        did_you_mean(text, t, *guess, diagnostic);
}

// A number where an action was due, just behind a command whose operands
// are all there: one operand too many.
bool operand_too_many(const ProgramText& text, int t, Diagnostic& diagnostic) {
    if (!is_number(text.token_text(t))) return false;
    for (int taken = 0; taken <= 2 && t - 1 - taken >= 0; ++taken) {
        const int row = command_row(text.token_text(t - 1 - taken));
        if (row < 0 || static_cast<int>(std::strlen(CommandTable[row].operands)) != taken) continue;
        const std::string token(text.token_text(t));
        add(diagnostic, ExplanationKind::OperandTooMany,
            {{"command", CommandTable[row].name}, {"count", std::to_string(taken)}});
        // The extra number goes with the white space before it.
        const TextRange range = text.token_range(t);
        const TextRange before = text.token_range(t - 1);
        fix(diagnostic, "Remove " + token, TextRange{before.end, range.end}, "");
        return true;
    }
    return false;
}

// A definition of the name later in the text, after the main program began.
bool defined_later(const ProgramText& text, int t, const std::string& name, Diagnostic& diagnostic) {
    const int count = static_cast<int>(text.tokens().size());
    for (int d = t + 1; d + 1 < count; ++d) {
        if (text.token_text(d) != ":" || !same_name(text.token_text(d + 1), name)) continue;
        add(diagnostic, ExplanationKind::DefinedAfterMain, {{"name", name}, {"line", line_of(text, d)}});
        return true;
    }
    return false;
}

void help_with_command(const ProgramText& text, int t, const std::string& name, Diagnostic& diagnostic) {
    // FORWARD50: a command's name with its number glued on.
    std::size_t letters = 0;
    while (letters < name.size() && is_letter(name[letters])) ++letters;
    const std::string_view rest = std::string_view(name).substr(letters);
    const bool number_behind = !rest.empty() && (rest.size() > (rest[0] == '-' ? 1u : 0u));
    bool digits = number_behind;
    for (std::size_t i = rest.empty() || rest[0] != '-' ? 0 : 1; i < rest.size(); ++i)
        digits = digits && is_digit(rest[i]);
    if (letters > 0 && digits && command_row(name.substr(0, letters)) >= 0) {
        const std::string command = name.substr(0, letters);
        Explanation why = explain(ExplanationKind::GluedNumber, {{"command", command}, {"number", std::string(rest)}});
        fix(diagnostic, "Did you mean " + command + " " + std::string(rest) + "?", text.token_range(t),
            command + " " + std::string(rest));
        diagnostic.explanations.push_back(std::move(why));
        return;
    }
    if (!name.empty() && name[0] == ':') {
        add(diagnostic, ExplanationKind::DefinitionsFirst, {});
        return;
    }
    if (tokens_need_spaces(text, t, diagnostic)) return;
    if (operand_too_many(text, t, diagnostic)) return;
    if (defined_later(text, t, name, diagnostic)) return;
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(CommandCount) + text.subroutine_names().size());
    for (int row = 0; row < CommandCount; ++row) names.emplace_back(CommandTable[row].name);
    names.insert(names.end(), text.subroutine_names().begin(), text.subroutine_names().end());
    if (const std::optional<std::string> guess = nearest_name(name, names)) did_you_mean(text, t, *guess, diagnostic);
}

// Where a closer goes for an opener at token t: before the `;` of the
// definition that holds it, or at the end of the text.
Fix closer_fix(const ProgramText& text, int t, std::string title, const std::string& closer) {
    const Definition* definition = text.definition_holding(t);
    if (definition != nullptr && definition->semicolon < static_cast<int>(text.tokens().size())) {
        const TextRange semicolon = text.token_range(definition->semicolon);
        return Fix{std::move(title), TextRange{semicolon.begin, semicolon.begin}, closer + " "};
    }
    const std::string_view original = text.original();
    const bool line_ended = !original.empty() && original.back() == '\n';
    return Fix{std::move(title), text.end_range(), line_ended ? closer + "\n" : " " + closer};
}

// The `)` that closes the conditional opened at token t, by the tokens'
// first characters, or -1.
int closing_parenthesis(const ProgramText& text, int t) {
    int depth = 0;
    const int count = static_cast<int>(text.tokens().size());
    for (int i = t; i < count; ++i) {
        const char first = text.token_text(i).front();
        if (first == '(') ++depth;
        if (first == ')' && --depth == 0) return i;
    }
    return -1;
}

// A definition never closed: its `;` belongs before the line where the
// main program calls it, when it does.
void missing_semicolon(const ProgramText& text, const std::string& name, Diagnostic& diagnostic) {
    const std::vector<Definition>& definitions = text.definitions();
    if (definitions.empty()) return;
    const Definition& open = definitions.back();
    const int count = static_cast<int>(text.tokens().size());
    for (int t = open.colon + 2; t < count; ++t) {
        if (!same_name(text.token_text(t), name)) continue;
        // The call's line must not be the definition's own line.
        const std::size_t call = text.token_range(t).begin;
        const std::size_t line_start = text.original().rfind('\n', call);
        if (line_start == std::string_view::npos || line_start < text.token_range(open.colon).begin) return;
        std::size_t at = line_start;
        if (at > 0 && text.original()[at - 1] == '\r') --at;
        fix(diagnostic, "Close the definition of " + name + " with ;", TextRange{at, at}, " ;");
        return;
    }
}

}  // namespace

bool is_glued(std::string_view token) {
    if (token.size() < 2) return false;
    if (is_structure(token[0])) return true;
    bool all_operators = true;
    for (const char c : token) all_operators = all_operators && is_operator(c);
    if (all_operators) return false;  // <>, <=, ==: an operator of its own
    for (std::size_t i = 1; i < token.size(); ++i)
        if (is_operator(token[i]) || is_structure(token[i])) return true;
    return is_operator(token[0]);
}

std::string spaced(std::string_view token) {
    std::string out;
    // 0 a name's or number's characters, 1 an operator's, 2 a structure mark.
    int previous = -1;
    for (const char c : token) {
        const int kind = is_structure(c) ? 2 : is_operator(c) ? 1 : 0;
        if (!out.empty() && (kind != previous || kind == 2)) out.push_back(' ');
        out.push_back(c);
        previous = kind;
    }
    return out;
}

void help_with_error(const ProgramText& text, const MessageMatch& match, int token, Diagnostic& diagnostic) {
    const std::string_view original = text.original();
    if (original.substr(0, 3) == "\xEF\xBB\xBF") {
        add(diagnostic, ExplanationKind::ByteOrderMark, {});
        fix(diagnostic, "Remove the byte-order mark", TextRange{0, 3}, "");
        return;
    }
    if (!match.found) return;
    switch (match.row) {
    case MessageRow::CommandNotFound:
        if (token >= 0) help_with_command(text, token, match.quoted, diagnostic);
        return;
    case MessageRow::VariableNotFound:
    case MessageRow::VariableNotFoundInGetx:
    case MessageRow::VariableNotFoundInGety:
    case MessageRow::VariableNotFoundInGetang:
    case MessageRow::VariableNotFoundInAdd:
    case MessageRow::VariableNotFoundInSub:
    case MessageRow::VariableNotFoundInMul:
    case MessageRow::VariableNotFoundInDiv:
    case MessageRow::VariableNotFoundInRand:
        if (token >= 0) help_with_variable(text, token, match.quoted, diagnostic);
        return;
    case MessageRow::InvalidOperator:
        // The run has read past the operator when it finds it invalid.
        if (token > 0 && text.token_text(token) != match.quoted) {
            diagnostic.range = text.token_range(token - 1);
            diagnostic.place = text.place_of(diagnostic.range.begin);
            --token;
        }
        if (token >= 0) tokens_need_spaces(text, token, diagnostic);
        return;
    case MessageRow::BraceMismatch:
        if (token >= 0) diagnostic.fixes.push_back(closer_fix(text, token, "Close the loop with }", "}"));
        return;
    case MessageRow::MissingSemicolon: missing_semicolon(text, match.quoted, diagnostic); return;
    case MessageRow::NoActions:
        if (text.tokens().empty()) add(diagnostic, ExplanationKind::EmptyProgram, {});
        else add(diagnostic, ExplanationKind::NoMainProgram, {});
        return;
    case MessageRow::IncompleteConditional:
    case MessageRow::IncompleteConditionalStatement:
    case MessageRow::RequiresNumber:
        if (token >= 0) tokens_need_spaces(text, token, diagnostic);
        return;
    case MessageRow::FileNotFound:
    case MessageRow::NoSource:
    case MessageRow::MissingCommentEnd:
    case MessageRow::NestedComment:
    case MessageRow::TooMuchSource:
    case MessageRow::NoDisplay:
    case MessageRow::TokenTooLong:
    case MessageRow::DuplicateSubroutine:
    case MessageRow::TooManySubroutines:
    case MessageRow::SemicolonOutside:
    case MessageRow::NestedTooDeeply:
    case MessageRow::ConditionNesting:
    case MessageRow::MismatchedClosingBrace:
    case MessageRow::TooManyVariables:
    case MessageRow::DivisionByZero:
    case MessageRow::PowerOutOfRange:
    case MessageRow::RootOutOfRange:
    case MessageRow::TraceWriteFailed:
    case MessageRow::ImageWriteFailed:
    case MessageRow::SvgTooLarge:
    case MessageRow::AnimationTooLong: return;
    }
}

void help_with_warning(const ProgramText& text, const TextWarning& warning, int opener, bool reached,
                       Diagnostic& diagnostic) {
    if (opener < 0) return;
    const std::string line = line_of(text, opener);
    switch (warning.kind) {
    case TextWarningKind::LoopNotClosed:
        add(diagnostic, reached ? ExplanationKind::LoopNeverClosedRan : ExplanationKind::LoopNeverClosed,
            {{"line", line}});
        diagnostic.fixes.push_back(closer_fix(text, opener, "Close the loop with }", "}"));
        return;
    case TextWarningKind::ConditionalNotClosed:
        add(diagnostic, ExplanationKind::ConditionalNeverClosed, {{"opener", "("}, {"line", line}});
        diagnostic.fixes.push_back(closer_fix(text, opener, "Close the conditional with ! )", "! )"));
        return;
    case TextWarningKind::ElseNotClosed:
        add(diagnostic, ExplanationKind::ConditionalNeverClosed, {{"opener", "!"}, {"line", line}});
        diagnostic.fixes.push_back(closer_fix(text, opener, "Close the conditional with )", ")"));
        return;
    case TextWarningKind::ConditionalWithoutElse: {
        add(diagnostic, ExplanationKind::ConditionalWithoutElse, {{"line", line}});
        const int closer = closing_parenthesis(text, opener);
        if (closer < 0) return;
        const TextRange at = text.token_range(closer);
        fix(diagnostic, "Add ! before )", TextRange{at.begin, at.begin}, "! ");
        return;
    }
    }
}

}  // namespace kospel
