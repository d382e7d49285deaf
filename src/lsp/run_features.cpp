// What a run of the document finds and draws, as the editor shows it: the
// diagnostics, the quick fixes that mend them, the code lenses that say what
// each subroutine and the whole program draw, and the run's facts in hovers.
#include "lsp/run_features.h"

namespace kospel {

namespace {

// The protocol numbers severities from 1, the gravest; its 3, Information, is given by none of
// these cases. The return behind the switch ranks a value outside the enum as an error.
int severity_number(Severity severity) {
    switch (severity) {
    case Severity::Error: return 1;
    case Severity::Warning: return 2;
    case Severity::Hint: return 4;
    }
    return 1;
}

nlohmann::json diagnostic_json(const LineIndex& lines, const Diagnostic& diagnostic) {
    return {{"range", range_json(lines, diagnostic.range.begin, diagnostic.range.end)},
            {"severity", severity_number(diagnostic.severity)},
            {"code", diagnostic.code},
            {"source", "kospel"},
            {"message", diagnostic.message}};
}

// Both ends count, so ranges that merely touch overlap as well: a diagnostic at 5 to 8 is found
// from a cursor at 8, where begin and end are both 8.
bool overlaps(const TextRange& range, std::size_t begin, std::size_t end) {
    return range.begin <= end && begin <= range.end;
}

// What a sentence of the run is worth when the run was cut short.
std::string run_sentence(const Analysis& analysis, const std::string& text) {
    if (!analysis.budget_spent) return text;
    return "in its first " + std::to_string(analysis.steps) + " steps, " + text;
}

}  // namespace

nlohmann::json diagnostics_json(const Document& document) {
    const LineIndex lines(document.text);
    // An explicit array, because a default json would go out as null when there is nothing to
    // list.
    nlohmann::json list = nlohmann::json::array();
    for (const Diagnostic& diagnostic : document.analysis.diagnostics) list.push_back(diagnostic_json(lines, diagnostic));
    return list;
}

// Gives one action for each fix of the diagnostics that touch the client's selection. The uri
// becomes a key in the edit, so it has to be spelled as the client knows the document.
nlohmann::json code_actions(const Document& document, const std::string& uri, LspPosition start, LspPosition end) {
    const std::size_t begin = offset_of_position(document.text, start);
    const std::size_t stop = offset_of_position(document.text, end);
    const LineIndex lines(document.text);
    nlohmann::json actions = nlohmann::json::array();
    for (const Diagnostic& diagnostic : document.analysis.diagnostics) {
        if (!overlaps(diagnostic.range, begin, stop)) continue;
        // Marks the first fix of this diagnostic as preferred. It starts anew with the next
        // diagnostic, so one answer can hold several preferred actions.
        bool first = true;
        for (const Fix& fix : diagnostic.fixes) {
            const nlohmann::json edit = {{"range", range_json(lines, fix.range.begin, fix.range.end)},
                                         {"newText", fix.replacement}};
            // In nested braces, pairs that begin with a string become an object and a lone object
            // becomes an array of one: changes maps the uri to an array holding this edit.
            actions.push_back({{"title", fix.title},
                               {"kind", "quickfix"},
                               {"diagnostics", {diagnostic_json(lines, diagnostic)}},
                               {"isPreferred", first},
                               {"edit", {{"changes", {{uri, {edit}}}}}}});
            first = false;
        }
    }
    return actions;
}

nlohmann::json code_lenses(const Document& document) {
    const Analysis& analysis = document.analysis;
    const LineIndex lines(document.text);
    nlohmann::json lenses = nlohmann::json::array();
    auto lens = [&](std::size_t begin, std::size_t end, const std::string& title) {
        // The empty command makes the lens a plain label, with a title to read and nothing to run.
        lenses.push_back({{"range", range_json(lines, begin, end)}, {"command", {{"title", title}, {"command", ""}}}});
    };
    for (const SubroutineFact& subroutine : analysis.subroutines) {
        const std::string title =
            subroutine.calls > 0 ? run_sentence(analysis, subroutine.draws.text) : "not called in this run";
        lens(subroutine.definition.begin, subroutine.definition.begin, title);
    }
    // At the main program's last token: what the whole run has drawn there.
    const Outline& outline = document.outline;
    // Without a main program main_start equals the token count, so this test also keeps back()
    // from being called on an empty list.
    if (outline.main_start < static_cast<int>(outline.tokens.size())) {
        const OutlineToken& last = outline.tokens.back();
        lens(last.begin, last.end, run_sentence(analysis, analysis.main_program.text));
    }
    return lenses;
}

std::string run_hover(const Document& document, std::size_t offset) {
    const Analysis& analysis = document.analysis;
    std::string text;
    const SymbolAt symbol = symbol_at(document, offset);
    if (symbol.kind == SymbolAt::Kind::Variable) {
        for (const VariableFact& variable : analysis.variables) {
            if (!same_name(variable.name, symbol.name)) continue;
            text += "value " + std::to_string(variable.value) + " where the run left it; first assigned on line " +
                    std::to_string(position_of_offset(document.text, variable.first_assigned.begin).line + 1);
        }
    } else if (symbol.kind == SymbolAt::Kind::Subroutine) {
        for (const SubroutineFact& subroutine : analysis.subroutines)
            if (same_name(subroutine.name, symbol.name) && subroutine.calls > 0)
                text += run_sentence(analysis, subroutine.draws.text);
    }
    // Diagnostics are looked up whatever the symbol was, even none. Passing offset twice makes the
    // range a point, which matches at either end of a diagnostic.
    for (const Diagnostic& diagnostic : analysis.diagnostics) {
        if (!overlaps(diagnostic.range, offset, offset)) continue;
        for (const Explanation& explanation : diagnostic.explanations) {
            if (!text.empty()) text += "\n\n";
            text += explanation.text;
        }
    }
    return text;
}

}  // namespace kospel
