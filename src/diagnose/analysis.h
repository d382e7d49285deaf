// What is wrong with a program and what it does, in one place for every tool
// that tells a learner: the language server, the page and the Python
// package. The program is run headless, as kospeltr would run it with every
// WAIT answered at once and a fixed seed, under a step budget, so that a
// misspelt command deep in a loop is found and an endless loop is no error;
// its first error is reported exactly as kospeltr writes it, then the
// warnings of the text, each with fixes and explanations for a beginner, and
// what the run drew and left in its variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kospel {

enum class Severity : uint8_t { Error, Warning, Hint };

// Byte offsets in the text as given, end exclusive.
struct TextRange {
    std::size_t begin;
    std::size_t end;
};

// The language's own line and column, from 1, as its messages count them (a
// UTF-8 character is one column, a tab one).
struct TextPlace {
    int line;
    int column;
};

// An edit that mends the fault: the range replaced by the replacement (an
// empty range inserts it). The title is the sentence an editor offers, such
// as "Did you mean TURN?".
struct Fix {
    std::string title;
    TextRange range;
    std::string replacement;
};

// A sentence for a learner beside the exact message. The id names its row of
// the explanations (diagnose/explanations.h) and is stable, a key for
// translations; args are the row's named placeholders with their values;
// text is the English sentence made from the row.
struct Explanation {
    std::string id;
    std::vector<std::pair<std::string, std::string>> args;
    std::string text;
};

struct Diagnostic {
    Severity severity;
    // Stable: one per message row (errors), per kind of text warning, or per
    // explanation row for a hint of what the run did.
    std::string code;
    std::string message;  // exactly what kospeltr writes (errors), or the warning's sentence
    TextRange range;
    TextPlace place;  // of range.begin
    std::vector<Fix> fixes;
    std::vector<Explanation> explanations;
};

// A variable as the run left it, and the ASSIGN that first gave it a value.
struct VariableFact {
    std::string name;  // as written where it was created
    int value;
    TextRange first_assigned;
};

// What a stretch of the run drew: lines drawn with the pen down, figures,
// and where the turtle stood at its end. text says it in a sentence, such as
// "draws 4 lines; ends at x 370, y 240, heading 90".
struct DrawingSummary {
    int lines;
    int circles;
    int arcs;
    int ellipses;
    int end_x;
    int end_y;
    int heading;
    std::string text;
};

// A definition and what its calls drew, all its calls together (nested
// calls' drawing included); the end is where its latest call returned.
struct SubroutineFact {
    std::string name;
    TextRange definition;  // from its `:` to its `;`
    DrawingSummary draws;
    int calls;  // calls that began
};

struct AnalysisOptions {
    std::uint64_t max_steps = 1000000;
};

struct Analysis {
    std::vector<Diagnostic> diagnostics;      // the run's first error (if any), then warnings, then hints
    bool budget_spent;                        // the run reached max_steps: nothing is said of what lies beyond
    std::uint64_t steps;                      // steps the run took
    std::vector<VariableFact> variables;      // in the order of their creation
    std::vector<SubroutineFact> subroutines;  // in the order of their definitions
    DrawingSummary main_program;              // the whole run
};

// Runs the text headless with every WAIT answered and a fixed seed, under the
// step budget, and says what kospeltr would report, with fixes and
// explanations, and what the run drew.
Analysis analyse_text(std::string_view text, const AnalysisOptions& options = {});

// The code of a diagnostic of this message row (core/messages.h, by its
// name, such as "CommandNotFound") or text warning kind: the name in lower
// case words joined by '-', such as "command-not-found".
std::string diagnostic_code(std::string_view row_name);

}  // namespace kospel
