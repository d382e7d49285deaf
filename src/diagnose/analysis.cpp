// The analysis of a program: one headless run under the step budget, its
// ending and the text's warnings turned into diagnostics, and what the run
// drew and left behind.
#include "diagnose/analysis.h"

#include <memory>

#include "diagnose/explanations.h"
#include "diagnose/help.h"
#include "diagnose/message_rows.h"
#include "diagnose/program_text.h"
#include "diagnose/run_facts.h"
#include "frame/run_sequence.h"
#include "frame/text_warnings.h"

namespace kospel {
namespace {

// Every analysis draws the same random numbers, so that the same text gets
// the same diagnostics each time it is analysed.
constexpr uint16_t AnalysisSeed = 1;

std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "draws 4 lines, 1 circle" or "draws nothing".
std::string drawn_words(const DrawnCounts& drawn) {
    std::string words;
    const auto add = [&words](int count, const char* one, const char* many) {
        if (count == 0) return;
        words += words.empty() ? "draws " : ", ";
        words += plural(count, one, many);
    };
    add(drawn.lines, "line", "lines");
    add(drawn.circles, "circle", "circles");
    add(drawn.arcs, "arc", "arcs");
    add(drawn.ellipses, "ellipse", "ellipses");
    return words.empty() ? "draws nothing" : words;
}

std::string place_words(const TurtleState& turtle) {
    return "x " + std::to_string(turtle.x) + ", y " + std::to_string(turtle.y) + ", heading " +
           std::to_string(turtle.heading);
}

DrawingSummary summary_of(const DrawnCounts& drawn, const TurtleState& end, std::string text) {
    return DrawingSummary{drawn.lines, drawn.circles, drawn.arcs,  drawn.ellipses,
                          end.x,       end.y,         end.heading, std::move(text)};
}

class Analyser {
public:
    Analyser(std::string_view original, const AnalysisOptions& options) : original_(original), options_(options) {}

    Analysis analyse() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(original_.data());
        RunOptions run_options;
        run_options.fixed_seed = true;
        run_options.seed = AnalysisSeed;
        start_run(*run_, memory_source(bytes, original_.size()), run_options);
        const bool loaded = !run_->ended;
        if (loaded) run_to_step(*run_, options_.max_steps);
        analysis_.budget_spent = !run_->ended;
        analysis_.steps = run_->steps_taken;
        const RunEnd end = end_run(*run_);
        text_ = std::make_unique<ProgramText>(original_, *run_);
        if (end.status != 0 && end.message != nullptr) report_error(end);
        if (loaded) report_warnings();
        if (analysis_.budget_spent) report_budget();
        report_wrap();
        if (end.status == 0 && text_->tokens().empty())
            analysis_.diagnostics.push_back(hint(ExplanationKind::EmptyProgram, {}, TextRange{0, 0}));
        tell_variables();
        tell_drawing();
        return std::move(analysis_);
    }

private:
    Diagnostic diagnostic_at(Severity severity, std::string code, std::string message, TextRange range) const {
        const TextPlace place = text_->place_of(range.begin);
        return Diagnostic{severity, std::move(code), std::move(message), range, place, {}, {}};
    }

    // The error's range: the token it was found at, or for an error of the
    // load (in a comment, say), the character it points at.
    TextRange error_range(const RunEnd& end) const {
        const int token = text_->token_at(end.where.start);
        TextRange range = token >= 0 ? text_->token_range(token) : text_->range_of(end.where.start, end.where.end);
        if (range.end == range.begin && range.begin < original_.size()) range.end = range.begin + 1;
        return range;
    }

    void report_error(const RunEnd& end) {
        const MessageMatch match = match_message(end.message);
        const std::string code = match.found ? diagnostic_code(MessageRowNames[static_cast<int>(match.row)]) : "error";
        error_code_ = code;
        error_start_ = end.where.start;
        Diagnostic diagnostic = diagnostic_at(Severity::Error, code, end.message, error_range(end));
        help_with_error(*text_, match, text_->token_at(end.where.start), diagnostic);
        analysis_.diagnostics.push_back(std::move(diagnostic));
    }

    void report_warnings() {
        const LoadedView loaded = loaded_text(*run_);
        warnings_ = std::make_unique<TextWarnings>();
        scan_text_warnings(loaded.text, loaded.length, *warnings_);
        for (int i = 0; i < warnings_->count; ++i) {
            const TextWarning& warning = warnings_->items[i];
            Diagnostic diagnostic =
                diagnostic_at(Severity::Warning, diagnostic_code(TextWarningNames[static_cast<int>(warning.kind)]),
                              text_warning_message(warning.kind), text_->range_of(warning.start, warning.end));
            // A loop whose condition was false at its first header ended the
            // run with its brace mismatch: it never ran.
            const bool mismatch =
                error_code_ == diagnostic_code(MessageRowNames[static_cast<int>(MessageRow::BraceMismatch)]) &&
                error_start_ == warning.start;
            help_with_warning(*text_, warning, text_->token_at(warning.start),
                              facts_->loop_reached(warning.start) && !mismatch, diagnostic);
            analysis_.diagnostics.push_back(std::move(diagnostic));
        }
    }

    // A hint: a sentence of an explanation's row, at a range of the text.
    Diagnostic hint(ExplanationKind kind, ExplanationArgs args, TextRange range) const {
        Explanation why = explain(kind, std::move(args));
        Diagnostic diagnostic = diagnostic_at(Severity::Hint, why.id, why.text, range);
        diagnostic.explanations.push_back(std::move(why));
        return diagnostic;
    }

    // The innermost loop that holds the loaded index, by its `{` token: the
    // loops balanced as the run balances them, by the tokens' first
    // characters; a loop never closed runs to the end of the text.
    int loop_holding(int index) const {
        const auto& tokens = text_->tokens();
        std::vector<int> open;
        int holding = -1;
        for (int t = 0; t < static_cast<int>(tokens.size()) && tokens[static_cast<std::size_t>(t)].start <= index;
             ++t) {
            const char first = text_->token_text(t).front();
            if (first == '{') open.push_back(t);
            // A `}` where the run stands is its loop's own, still going round.
            if (first == '}' && !open.empty() && tokens[static_cast<std::size_t>(t)].start < index) open.pop_back();
        }
        if (!open.empty()) holding = open.back();
        return holding;
    }

    // Where a run stopped by its budget was going round: the loop that holds
    // the action it stood at, or else the one that holds the call it is in.
    int endless_loop() const {
        // A stop at a subroutine's `;` has returned already: where the
        // reading stands then is the caller's.
        int loop = loop_holding(run_->reading.action_start);
        if (loop < 0) loop = loop_holding(run_->reading.position);
        for (int depth = run_->call_depth - 1; loop < 0 && depth >= 0; --depth)
            loop = loop_holding(run_->CallStack[depth]);
        return loop;
    }

    // The variables of a loop's condition, as the run knows them: the
    // operands that are names, behind its `{`.
    std::vector<int> condition_variables(int loop) const {
        std::vector<int> found;
        const int count = static_cast<int>(text_->tokens().size());
        for (const int t : {loop + 1, loop + 3}) {
            if (t >= count) continue;
            const std::string_view name = text_->token_text(t);
            for (int v = 0; v < run_->variable_count; ++v)
                if (same_name(variable_name(*run_, v), name)) found.push_back(v);
        }
        return found;
    }

    void report_budget() {
        const std::string steps = std::to_string(analysis_.steps);
        const int loop = endless_loop();
        if (loop < 0) {
            const int at = run_->reading.action_start;
            const int t = text_->token_at(at);
            analysis_.diagnostics.push_back(hint(ExplanationKind::StepsSpent, {{"steps", steps}},
                                                 t >= 0 ? text_->token_range(t) : text_->end_range()));
            return;
        }
        const TextRange range = text_->token_range(loop);
        const TextPlace place = text_->place_of(range.begin);
        Diagnostic diagnostic = hint(
            ExplanationKind::EndlessLoop,
            {{"line", std::to_string(place.line)}, {"column", std::to_string(place.column)}, {"steps", steps}}, range);
        // A variable of the condition that has not changed in the latter
        // half of the run is what keeps the loop going.
        const uint64_t half = facts_->loop_headers() / 2;
        for (const int v : condition_variables(loop)) {
            const VariableHistory& history = facts_->history(v);
            if (history.changed_at > half) continue;
            diagnostic.explanations.push_back(
                explain(ExplanationKind::VariableStays,
                        {{"name", variable_name(*run_, v)}, {"value", std::to_string(run_->values[v])}}));
        }
        analysis_.diagnostics.push_back(std::move(diagnostic));
    }

    void report_wrap() {
        const Wrap& wrap = facts_->first_wrap();
        if (!wrap.happened) return;
        analysis_.diagnostics.push_back(hint(ExplanationKind::CountWraps,
                                             {{"name", variable_name(*run_, wrap.variable)},
                                              {"direction", wrap.upward ? "up" : "down"},
                                              {"value", std::to_string(wrap.value)}},
                                             text_->range_of(wrap.where.start, wrap.where.end)));
    }

    void tell_variables() {
        for (int v = 0; v < run_->variable_count; ++v) {
            const VariableHistory& history = facts_->history(v);
            const TextRange first =
                history.assigned ? text_->range_of(history.first.start, history.first.end) : text_->end_range();
            analysis_.variables.push_back(VariableFact{variable_name(*run_, v), run_->values[v], first});
        }
    }

    std::string budget_words() const {
        return analysis_.budget_spent ? "in the first " + std::to_string(options_.max_steps) + " steps " : "";
    }

    void tell_drawing() {
        analysis_.main_program =
            summary_of(facts_->drawn(), run_->turtle,
                       budget_words() + drawn_words(facts_->drawn()) +
                           (analysis_.budget_spent ? "; stands at " : "; ends at ") + place_words(run_->turtle));
        for (int s = 0; s < run_->subroutine_count; ++s) {
            const SubroutineEntry& entry = run_->SubroutineTable[s];
            const SubroutineCalls& calls = facts_->calls(s);
            std::string words;
            if (calls.calls == 0)
                words = analysis_.budget_spent ? "is not called " + budget_words() : "is never called";
            else if (!calls.returned) words = budget_words() + drawn_words(calls.drawn) + "; its call has not returned";
            else words = budget_words() + drawn_words(calls.drawn) + "; ends at " + place_words(calls.end);
            if (!words.empty() && words.back() == ' ') words.pop_back();
            analysis_.subroutines.push_back(SubroutineFact{entry.name, definition_range(entry.name),
                                                           summary_of(calls.drawn, calls.end, std::move(words)),
                                                           calls.calls});
        }
    }

    TextRange definition_range(std::string_view name) const {
        const int count = static_cast<int>(text_->tokens().size());
        for (const Definition& d : text_->definitions()) {
            if (d.colon + 1 >= count || !same_name(text_->token_text(d.colon + 1), name)) continue;
            const int last = d.semicolon < count ? d.semicolon : count - 1;
            const TextRange from = text_->token_range(d.colon);
            return TextRange{from.begin, text_->token_range(last).end};
        }
        return text_->end_range();
    }

    std::string_view original_;
    const AnalysisOptions& options_;
    std::unique_ptr<RunFacts> facts_ = std::make_unique<RunFacts>();
    std::unique_ptr<Run> run_ = make_run_watched(*facts_);
    std::unique_ptr<ProgramText> text_;
    std::unique_ptr<TextWarnings> warnings_;
    Analysis analysis_{};
    std::string error_code_;  // the run's error, if any, and where it was found
    int error_start_ = -1;

    static std::unique_ptr<Run> make_run_watched(RunFacts& facts) {
        auto run = make_run(facts);
        facts.watch(*run);
        return run;
    }
};

}  // namespace

Analysis analyse_text(std::string_view text, const AnalysisOptions& options) {
    return Analyser(text, options).analyse();
}

}  // namespace kospel
