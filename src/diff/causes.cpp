// Finding the causes of a failure by the diagnostics.
#include "diff/causes.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "diagnose/analysis.h"
#include "diff/judging_defaults.h"

namespace kospel {

namespace {

// The explanations that name a cause a learner can mend. The others (a
// name misspelt, a number too many) are for the editor, beside the message
// the reason already quotes.
constexpr std::string_view CauseIds[] = {
    "byte-order-mark",          "empty-program",      "endless-loop",          "variable-stays",
    "conditional-without-else", "loop-never-closed",  "loop-never-closed-ran", "conditional-never-closed",
    "definitions-first",        "defined-after-main", "no-main-program",
};

bool names_a_cause(const std::string& id) {
    for (const std::string_view cause : CauseIds)
        if (id == cause) return true;
    return false;
}

// A sentence as a part of a reason: "The loop ..." becomes "the loop ...",
// a name in capitals stays as it is, and the full stop goes.
std::string as_reason(std::string text) {
    if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

void add(std::string& causes, const std::string& part) {
    if (part.empty() || causes.find(part) != std::string::npos) return;
    causes += (causes.empty() ? "" : "; ") + part;
}

}  // namespace

void note_causes(const unsigned char* bytes, std::size_t size, const Judging& judging, Verdict& verdict) {
    // A run the clock stopped has had its time: another run to find why
    // would double it.
    if (!verdict.reported || verdict.read_failed || verdict.time_limit || verdict.timed_out ||
        result_of(verdict, judging) == Result::Pass)
        return;
    AnalysisOptions options;
    // The check's own budget of steps, so that a loop the step limit
    // stopped is told after as many.
    options.max_steps = judging.max_steps > 0 ? judging.max_steps : DefaultMaxSteps;
    const Analysis analysis = analyse_text(std::string_view(reinterpret_cast<const char*>(bytes), size), options);
    std::string causes;
    for (const Diagnostic& d : analysis.diagnostics)
        for (const Explanation& e : d.explanations)
            if (names_a_cause(e.id)) add(causes, as_reason(e.text));
    if (!analysis.budget_spent) {
        for (const SubroutineFact& s : analysis.subroutines)
            if (s.calls == 0) add(causes, s.name + " is defined but never called");
    }
    std::snprintf(verdict.cause, sizeof verdict.cause, "%s", causes.c_str());
}

}  // namespace kospel
