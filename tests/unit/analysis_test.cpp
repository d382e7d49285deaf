// The diagnostics of a program: its run's first error exactly as kospeltr
// writes it, at the token it was found at, then the warnings of its text,
// each with its code, fixes and explanations; and what the run drew and left
// in its variables.
#include "diagnose/analysis.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "diagnose/analysis_json.h"
#include "diagnose/explanations.h"
#include "support/long_program.h"

using namespace kospel;

namespace {

// A fix is an edit of one range. An empty replaced text is an insertion, as where " ;" closes a
// definition, and an empty replacement is a removal, as where " 80" is taken out of "FORWARD 80
// 80".
struct ExpectedFix {
    const char* title;
    const char* replaced;  // the text the fix's range covers
    const char* replacement;
};

// One diagnostic as a table row gives it. Fixes and explanations are compared only when the table
// is run with help, so an empty list in a table run without it says nothing about what the
// analysis offers.
struct Expected {
    Severity severity;
    const char* code;
    const char* message;  // nullptr: not checked (a hint's sentence)
    // An empty string differs from nullptr: it asks for a range that covers no text and still has
    // its line and column checked, as for the program that is only a comment.
    const char* at;       // the text the range covers; nullptr: range and place not checked
    // Lines and columns start at 1, and a column counts characters, not bytes: in "TURN 1 é JUMP"
    // the é stands at column 8 although it takes two bytes.
    int line;
    int column;
    std::vector<ExpectedFix> fixes;
    std::vector<const char*> explanations;  // their ids, in order
};

// A program and its diagnostics in the order the analysis must give them. The ranges are byte
// offsets into this program, so it is also the text that covered() cuts from.
struct DiagnosisCase {
    const char* name;
    std::string program;
    std::vector<Expected> expected;
};

// The text a range stands for, so that a failed comparison shows words and not offsets. For
// "FORWRD 10" the range 0 to 6 gives "FORWRD", the end being one past the last byte.
std::string covered(const std::string& text, TextRange range) {
    // Checked first because substr throws when it starts beyond the text, and an end before the
    // begin would wrap to a huge unsigned length. The odd text returned matches no expected one,
    // so the comparison fails and shows the offsets.
    if (range.begin > range.end || range.end > text.size())
        return "<range " + std::to_string(range.begin) + "-" + std::to_string(range.end) + " out of the text>";
    return text.substr(range.begin, range.end - range.begin);
}

// With help, the fixes and explanations too; the other tables are of the
// messages and their places alone.
void expect_diagnostics(const DiagnosisCase& c, const Analysis& analysis, bool help = false) {
    SCOPED_TRACE(c.name);
    // The loop below indexes both lists by one counter, so unequal sizes must end here. ASSERT
    // leaves only this function, and the caller's loop goes on to the next case.
    ASSERT_EQ(analysis.diagnostics.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE("diagnostic " + std::to_string(i));
        const Diagnostic& d = analysis.diagnostics[i];
        const Expected& e = c.expected[i];
        EXPECT_EQ(d.severity, e.severity);
        EXPECT_EQ(d.code, e.code);
        if (e.message != nullptr) {
            EXPECT_EQ(d.message, e.message);
        }
        // One null pointer switches off the range and the place together. The "no-actions" row
        // uses it, and its line and column of 0 are therefore not compared.
        if (e.at != nullptr) {
            // The range and the place are two separate accounts of the same spot, one in bytes for
            // cutting the text and one in characters for showing, so both are checked.
            EXPECT_EQ(covered(c.program, d.range), e.at);
            EXPECT_EQ(d.place.line, e.line);
            EXPECT_EQ(d.place.column, e.column);
        }
        if (!help) continue;
        // Equal counts are needed before d.fixes is indexed below.
        ASSERT_EQ(d.fixes.size(), e.fixes.size());
        for (std::size_t f = 0; f < e.fixes.size(); ++f) {
            EXPECT_EQ(d.fixes[f].title, e.fixes[f].title);
            // An insertion covers no text, so here its range is only shown to be empty and within
            // the program. Where it lands matters in AFixAppliedMendsItsFault, which makes the
            // edit.
            EXPECT_EQ(covered(c.program, d.fixes[f].range), e.fixes[f].replaced);
            EXPECT_EQ(d.fixes[f].replacement, e.fixes[f].replacement);
        }
        // The ids are gathered as strings and compared as whole lists, so their order and number
        // count too, and the comparison is of characters, not of pointers.
        std::vector<std::string> ids;
        for (const Explanation& x : d.explanations) ids.push_back(x.id);
        EXPECT_EQ(ids, std::vector<std::string>(e.explanations.begin(), e.explanations.end()));
    }
}

// Short names that keep the rows of the tables readable.
constexpr Severity Error = Severity::Error;
constexpr Severity Warning = Severity::Warning;

// Errors found by the run, wherever they stand: deep in a loop, in a
// subroutine, after comments; the load's and the prescan's errors.
const DiagnosisCase ErrorCases[] = {
    {"a clean program says nothing", "FORWARD 10 TURN 90\nFORWARD 10\n", {}},
    {"a misspelt command deep in a loop",
     "ASSIGN I 0\n{ I < 500 ? ( I = 499 ? FORWRD 5 ! ) ADD I 1 }\n",
     {{Error, "command-not-found", "Command 'FORWRD' not found", "FORWRD", 2, 25, {}, {}}}},
    {"the place counts a comment and a tab as the run does",
     "[ one\n two ]\tJUMP 3",
     {{Error, "command-not-found", "Command 'JUMP' not found", "JUMP", 2, 8, {}, {}}}},
    {"a name split by a comment is one token, its range both halves",
     "FOR[x]WRD 1",
     {{Error, "command-not-found", "Command 'FORWRD' not found", "FOR[x]WRD", 1, 1, {}, {}}}},
    {"a variable's message names its command",
     "ASSIGN A 1\nADD B 1",
     {{Error, "variable-not-found-in-add", "Variable 'B' not found in add", "B", 2, 5, {}, {}}}},
    {"a prescan's error",
     ": A FORWARD 1 ;\n: A TURN 1 ;\nA",
     {{Error, "duplicate-subroutine", "Duplicate subroutine name 'A'", "A", 2, 3, {}, {}}}},
    {"the load's error in a comment",
     "FORWARD 1 [ never closed",
     {{Error, "missing-comment-end", "Missing ']' in source", "[", 1, 11, {}, {}}}},
    {"a division by zero is found at the divisor",
     "ASSIGN A 4\nDIV A 0",
     {{Error, "division-by-zero", "Division by zero", "0", 2, 7, {}, {}}}},
    {"a UTF-8 name is quoted as written and its columns are characters",
     "TURN 1 é JUMP",
     {{Error, "command-not-found", "Command 'é' not found", "é", 1, 8, {}, {}}}},
};

// Run without help: the row for the misspelt FORWRD leaves its fixes empty although HelpCases
// expects one for the same word.
TEST(Analysis, TheRunsFirstErrorExactlyAsKospeltrWritesIt) {
    for (const DiagnosisCase& c : ErrorCases) expect_diagnostics(c, analyse_text(c.program));
}

// The text's warnings stand after the error, at their openers.
const DiagnosisCase WarningCases[] = {
    {"a loop never closed",
     "ASSIGN I 0\n{ I < 3 ? FORWARD 1 ADD I 1\n",
     {{Warning,
       "loop-not-closed",
       "This '{' is never closed with '}': the run ends quietly inside the loop",
       "{",
       2,
       1,
       {},
       {}}}},
    {"an error, then a warning of the text",
     "( 1 = 1 ? FORWARD 1\nJUMP",
     {{Error, "command-not-found", "Command 'JUMP' not found", "JUMP", 2, 1, {}, {}},
      {Warning, "conditional-not-closed", nullptr, "(", 1, 1, {}, {}}}},
    {"a conditional closed without its '!'",
     "( 1 = 2 ? FORWARD 1 ) FORWARD 2",
     {{Warning, "conditional-without-else", nullptr, "(", 1, 1, {}, {}}}},
    {"an else part never closed",
     "( 1 = 2 ? FORWARD 1 ! TURN 3",
     {{Warning, "else-not-closed", nullptr, "!", 1, 21, {}, {}}}},
};

TEST(Analysis, WarningsOfTheTextFollowTheError) {
    for (const DiagnosisCase& c : WarningCases) expect_diagnostics(c, analyse_text(c.program));
}

constexpr Severity Hint = Severity::Hint;

// What a learner reads beside the exact message: a guess at a misspelt
// name, the edit that mends a slip, and the explanation of the mistakes
// beginners make most.
const DiagnosisCase HelpCases[] = {
    {"a misspelt command, one edit away",
     "FORWRD 10",
     {{Error,
       "command-not-found",
       "Command 'FORWRD' not found",
       "FORWRD",
       1,
       1,
       {{"Did you mean FORWARD?", "FORWRD", "FORWARD"}},
       {"did-you-mean"}}}},
    {"a misspelt subroutine, in any case",
     ": SQUARE FORWARD 1 ;\nsqaure",
     {{Error,
       "command-not-found",
       nullptr,
       "sqaure",
       2,
       1,
       {{"Did you mean SQUARE?", "sqaure", "SQUARE"}},
       {"did-you-mean"}}}},
    {"a short name two edits away is no slip", "FWD 10", {{Error, "command-not-found", nullptr, "FWD", 1, 1, {}, {}}}},
    {"a misspelt variable, among the program's names",
     "ASSIGN COUNT 1\nFORWARD CUONT",
     {{Error,
       "variable-not-found",
       "Variable 'CUONT' not found",
       "CUONT",
       2,
       9,
       {{"Did you mean COUNT?", "CUONT", "COUNT"}},
       {"did-you-mean"}}}},
    {"a command and its number glued together",
     "TURN 90 FORWARD50",
     {{Error,
       "command-not-found",
       "Command 'FORWARD50' not found",
       "FORWARD50",
       1,
       9,
       {{"Did you mean FORWARD 50?", "FORWARD50", "FORWARD 50"}},
       {"glued-number"}}}},
    {"a loop's header without spaces",
     "ASSIGN I 0\n{I<4? FORWARD 10 ADD I 1 }",
     {{Error,
       "variable-not-found",
       "Variable 'FORWARD' not found",
       "FORWARD",
       2,
       7,
       {{"Write { I < 4 ?", "{I<4?", "{ I < 4 ?"}},
       {"tokens-need-spaces"}}}},
    {"a condition without spaces",
     "ASSIGN I 0 ( I<4 ? FORWARD 1 ! )",
     {{Error,
       "variable-not-found",
       "Variable 'I<4' not found",
       "I<4",
       1,
       14,
       {{"Write I < 4", "I<4", "I < 4"}},
       {"tokens-need-spaces"}}}},
    {"a colour's name for its number",
     "BG black",
     {{Error,
       "variable-not-found",
       "Variable 'black' not found",
       "black",
       1,
       4,
       {{"Write 0 (black)", "black", "0"}},
       {"colour-name"}}}},
    {"a colour's name of two words, written as one",
     "FG Light_Blue",
     {{Error,
       "variable-not-found",
       nullptr,
       "Light_Blue",
       1,
       4,
       {{"Write 9 (light blue)", "Light_Blue", "9"}},
       {"colour-name"}}}},
    {"one number too many",
     "FORWARD 80 80",
     {{Error,
       "command-not-found",
       "Command '80' not found",
       "80",
       1,
       12,
       {{"Remove 80", " 80", ""}},
       {"operand-too-many"}}}},
    {"a number behind a command of no operands",
     "PENUP 5",
     {{Error, "command-not-found", nullptr, "5", 1, 7, {{"Remove 5", " 5", ""}}, {"operand-too-many"}}}},
    {"a command read as an operand",
     "FORWARD TURN 5",
     {{Error, "variable-not-found", "Variable 'TURN' not found", "TURN", 1, 9, {}, {"command-as-operand"}}}},
    {"a subroutine read as a variable",
     ": SQ FORWARD 1 ;\nFORWARD SQ",
     {{Error, "variable-not-found", nullptr, "SQ", 2, 9, {}, {"subroutine-as-variable"}}}},
    {"a definition after the main program",
     "FORWARD 10\n: SQ FORWARD 5 ;\nSQ",
     {{Error, "command-not-found", "Command ':' not found", ":", 2, 1, {}, {"definitions-first"}}}},
    {"a subroutine called before its definition",
     "SQ\n: SQ FORWARD 5 ;",
     {{Error, "command-not-found", "Command 'SQ' not found", "SQ", 1, 1, {}, {"defined-after-main"}}}},
    {"a definition never closed, its ';' before the main program's call",
     ": SQ FORWARD 10\nTURN 5\nSQ\n",
     {{Error,
       "missing-semicolon",
       "Missing ';' in 'SQ'",
       ":",
       1,
       1,
       {{"Close the definition of SQ with ;", "", " ;"}},
       {}}}},
    {"definitions and no main program",
     ": SQ FORWARD 10 ;\n",
     {{Error, "no-actions", "No actions specified", nullptr, 0, 0, {}, {"no-main-program"}}}},
    {"an invalid operator is shown where it stands",
     "ASSIGN A 1 ( A ! 1 ? FORWARD 1 ! )",
     {{Error, "invalid-operator", "Invalid operator '!'", "!", 1, 16, {}, {}}}},
    {"a byte-order mark",
     "\xEF\xBB\xBF"
     "FORWARD 1",
     {{Error,
       "command-not-found",
       "Command '\xEF\xBB\xBF"
       "FORWARD' not found",
       "\xEF\xBB\xBF"
       "FORWARD",
       1,
       1,
       {{"Remove the byte-order mark", "\xEF\xBB\xBF", ""}},
       {"byte-order-mark"}}}},
    {"an empty program", "[ nothing yet ]\n", {{Hint, "empty-program", nullptr, "", 1, 1, {}, {"empty-program"}}}},
    {"a loop never closed that ran once, closed at the text's end",
     "ASSIGN I 0\n{ I < 3 ? FORWARD 1 ADD I 1\n",
     {{Warning,
       "loop-not-closed",
       nullptr,
       "{",
       2,
       1,
       {{"Close the loop with }", "", "}\n"}},
       {"loop-never-closed-ran"}}}},
    {"a loop never closed in a definition, closed before its ';'",
     ": X { 1 = 1 ? FORWARD 1 ;\nX",
     {{Warning,
       "loop-not-closed",
       nullptr,
       "{",
       1,
       5,
       {{"Close the loop with }", "", "} "}},
       {"loop-never-closed-ran"}}}},
    {"a loop whose condition was false never ran",
     "{ 1 = 2 ? FORWARD 1",
     {{Error, "brace-mismatch", "Brace mismatch", "{", 1, 1, {{"Close the loop with }", "", " }"}}, {}},
      {Warning, "loop-not-closed", nullptr, "{", 1, 1, {{"Close the loop with }", "", " }"}}, {"loop-never-closed"}}}},
    {"a conditional never closed",
     "( 1 = 1 ? FORWARD 1",
     {{Warning,
       "conditional-not-closed",
       nullptr,
       "(",
       1,
       1,
       {{"Close the conditional with ! )", "", " ! )"}},
       {"conditional-never-closed"}}}},
    {"an else part never closed",
     "( 1 = 2 ? FORWARD 1 ! TURN 3",
     {{Warning,
       "else-not-closed",
       nullptr,
       "!",
       1,
       21,
       {{"Close the conditional with )", "", " )"}},
       {"conditional-never-closed"}}}},
    {"a conditional without its '!'",
     "( 1 = 2 ? FORWARD 1 ) FORWARD 2",
     {{Warning,
       "conditional-without-else",
       nullptr,
       "(",
       1,
       1,
       {{"Add ! before )", "", "! "}},
       {"conditional-without-else"}}}},
    {"a count that wraps past 32767",
     "ASSIGN A 32000\nADD A 1000",
     {{Hint,
       "count-wraps",
       "A went past 32767 and wrapped round to -32536: values are whole numbers from -32768 to "
       "32767.",
       "ADD A 1000",
       2,
       1,
       {},
       {"count-wraps"}}}},
};

// A row added to HelpCases is used by more than this test: its fixes are also applied and analysed
// again, and its program is run through kospeltr where KOSPELTR is defined.
TEST(Analysis, FixesAndExplanationsForWhatBeginnersGetWrong) {
    for (const DiagnosisCase& c : HelpCases) expect_diagnostics(c, analyse_text(c.program), true);
}

// The fixes mend the text: analysed again with the fix applied, the
// diagnostic it was for is gone.
TEST(Analysis, AFixAppliedMendsItsFault) {
    for (const DiagnosisCase& c : HelpCases) {
        const Analysis analysis = analyse_text(c.program);
        for (const Diagnostic& d : analysis.diagnostics) {
            // Each fix is tried alone on a fresh copy of the program. Its range holds offsets into
            // the original text, which an earlier edit would shift.
            for (const Fix& f : d.fixes) {
                SCOPED_TRACE(std::string(c.name) + ": " + f.title);
                std::string mended = c.program;
                // replace takes a start and a length, so the range's end is turned into a length.
                // "FORWRD 10" with the range 0 to 6 becomes "FORWARD 10", and a length of 0
                // inserts.
                mended.replace(f.range.begin, f.range.end - f.range.begin, f.replacement);
                const Analysis again = analyse_text(mended);
                // A diagnostic counts as the same one when its code, line and column all agree.
                // Others may remain or appear, since a mended program can run on to a fault that
                // stood behind the first.
                for (const Diagnostic& left : again.diagnostics)
                    EXPECT_FALSE(left.code == d.code && left.place.line == d.place.line &&
                                 left.place.column == d.place.column)
                        << left.message << " stays in " << mended;
            }
        }
    }
}

// An endless loop is no error: the budget stops the run, and the analysis
// says so without claiming anything of what lies beyond.
TEST(Analysis, AnEndlessLoopSpendsTheBudgetAndIsNoError) {
    const std::string program = "ASSIGN I 0\n{ I < 4 ? FORWARD 1 }\nJUMP\n";
    AnalysisOptions options;
    options.max_steps = 5000;
    const Analysis analysis = analyse_text(program, options);
    EXPECT_TRUE(analysis.budget_spent);
    // The run stops on the budget exactly, neither a step early nor a step late.
    EXPECT_EQ(analysis.steps, 5000u);
    // Only errors are ruled out. A hint may stand, as the endless loop's own does.
    for (const Diagnostic& d : analysis.diagnostics) EXPECT_NE(d.severity, Severity::Error) << d.message;

    const Analysis ended = analyse_text("ASSIGN I 0\n{ I < 4 ? ADD I 1 }\n", options);
    EXPECT_FALSE(ended.budget_spent);
    EXPECT_LT(ended.steps, 5000u);
}

// Every WAIT is answered at once, so an error after one is found.
TEST(Analysis, WaitsAreAnsweredAndTheRunGoesOn) {
    // Two WAITs, so that answering the first alone would not be enough to reach JUMP.
    const Analysis analysis = analyse_text("WAIT FORWARD 1 WAIT JUMP");
    ASSERT_EQ(analysis.diagnostics.size(), 1u);
    EXPECT_EQ(analysis.diagnostics[0].message, "Command 'JUMP' not found");
}

// What the run drew, for the main program and each subroutine, and where the
// turtle stood; the variables with their last values and first ASSIGNs.
TEST(Analysis, WhatTheRunDrewAndLeftInItsVariables) {
    const std::string program =
        ": SIDE FORWARD 50 TURN 90 ;\n"
        ": SQUARE ASSIGN I 0 { I < 4 ? SIDE ADD I 1 } ;\n"
        ": UNUSED CIRCLE 5 ;\n"
        "SQUARE PENUP FORWARD 20 PENDN CIRCLE 10 ARC 10 90 ELLIPSE 10 20 GOTO 370 240\n"
        "ASSIGN J 7 ASSIGN I 9\n";
    const Analysis analysis = analyse_text(program);
    // A clean run is needed first: the counts below hold only if the program ran to its end.
    ASSERT_TRUE(analysis.diagnostics.empty());
    const DrawingSummary& main = analysis.main_program;
    EXPECT_EQ(main.lines, 5);  // the square's four and GOTO's; the move with the pen up draws nothing
    EXPECT_EQ(main.circles, 1);
    EXPECT_EQ(main.arcs, 1);
    EXPECT_EQ(main.ellipses, 1);
    // GOTO sets the final place outright, so these two values do not depend on where the move with
    // the pen up led.
    EXPECT_EQ(main.end_x, 370);
    EXPECT_EQ(main.end_y, 240);
    // The sentence is made from the counts, with "lines" for 5 and "circle" for 1. A figure not
    // drawn is left out, as SQUARE's sentence below shows.
    EXPECT_EQ(main.text, "draws 5 lines, 1 circle, 1 arc, 1 ellipse; ends at x 370, y 240, heading 0");

    // A subroutine that is not called has its entry too, and the entries stand in the order of the
    // definitions.
    ASSERT_EQ(analysis.subroutines.size(), 3u);
    const SubroutineFact& side = analysis.subroutines[0];
    EXPECT_EQ(side.name, "SIDE");
    // The range runs from the ":" to the ";", both included.
    EXPECT_EQ(covered(program, side.definition), ": SIDE FORWARD 50 TURN 90 ;");
    EXPECT_EQ(side.calls, 4);
    EXPECT_EQ(side.draws.lines, 4);
    // Four turns of 90 make 360, which is given as 0.
    EXPECT_EQ(side.draws.heading, 0);  // after the fourth turn
    // SQUARE has no drawing command of its own. The four lines are drawn by SIDE while SQUARE is
    // running, and they count for both, as they do for the main program.
    const SubroutineFact& square = analysis.subroutines[1];
    EXPECT_EQ(square.calls, 1);
    // The place is where the turtle stood when SQUARE was done, not where the whole run ended:
    // 320, 240 here against the main program's 370, 240.
    EXPECT_EQ(square.draws.text, "draws 4 lines; ends at x 320, y 240, heading 0");
    EXPECT_EQ(analysis.subroutines[2].calls, 0);
    EXPECT_EQ(analysis.subroutines[2].draws.text, "is never called");

    ASSERT_EQ(analysis.variables.size(), 2u);
    EXPECT_EQ(analysis.variables[0].name, "I");
    // The last value wins: the loop left 4, and the final ASSIGN made it 9.
    EXPECT_EQ(analysis.variables[0].value, 9);
    // The range covers the command with both its operands, and it is the ASSIGN in SQUARE, not the
    // later one that gave the value.
    EXPECT_EQ(covered(program, analysis.variables[0].first_assigned), "ASSIGN I 0");
    EXPECT_EQ(analysis.variables[1].name, "J");
    EXPECT_EQ(analysis.variables[1].value, 7);
}

// A recursive subroutine's drawing is counted once for it, not once a level.
TEST(Analysis, RecursionCountsEachDrawingOnce) {
    // N counts the levels: the calls leave it at 1, 2 and 3, and the third no longer calls R. That
    // makes three calls and three lines. Crediting a line to every open level would give 3 + 2 + 1
    // = 6.
    const Analysis analysis = analyse_text(": R FORWARD 1 ADD N 1 ( N < 3 ? R ! ) ;\nASSIGN N 0 R\n");
    ASSERT_TRUE(analysis.diagnostics.empty());
    ASSERT_EQ(analysis.subroutines.size(), 1u);
    EXPECT_EQ(analysis.subroutines[0].calls, 3);
    EXPECT_EQ(analysis.subroutines[0].draws.lines, 3);
}

// Each capital after the first starts a new word and gets a hyphen before it, and all letters
// become small. "Getx" has one capital and so stays one word.
TEST(Analysis, CodesAreTheRowsNamesInWords) {
    EXPECT_EQ(diagnostic_code("CommandNotFound"), "command-not-found");
    EXPECT_EQ(diagnostic_code("VariableNotFoundInGetx"), "variable-not-found-in-getx");
}

}  // namespace

namespace {

// The templates are ICU MessageFormat, as the page's catalogues are: the
// English sentence must come out as a full implementation would make it.
TEST(Explanations, TemplatesAreFormattedAsMessageFormatDoes) {
    // Arguments are given by name and as text, even the counts that a plural chooses by.
    struct Case {
        const char* pattern;
        ExplanationArgs args;
        const char* expected;
    };
    // The rows fix the rules one by one: "=0" is chosen for an exact 0, "one" for 1, and "#"
    // stands for the number. A placeholder with no argument stays as written. Apostrophes quote a
    // brace or "#", a doubled one gives one apostrophe, and one before an ordinary letter is plain
    // text. The last row nests: a chooses the inner plural, b is 1, and c fills it.
    const Case cases[] = {
        {"{name} stays {value}.", {{"name", "I"}, {"value", "0"}}, "I stays 0."},
        {"no {missing} here", {}, "no {missing} here"},
        {"takes {count, plural, =0 {none} one {one} other {#}}", {{"count", "0"}}, "takes none"},
        {"takes {count, plural, =0 {none} one {one} other {#}}", {{"count", "1"}}, "takes one"},
        {"takes {count, plural, =0 {none} one {one} other {# numbers}}", {{"count", "2"}}, "takes 2 numbers"},
        {"{d, select, up {past 32767} other {below -32768}}", {{"d", "up"}}, "past 32767"},
        {"{d, select, up {past 32767} other {below -32768}}", {{"d", "down"}}, "below -32768"},
        {"a `'{'` and a `'}'`", {}, "a `{` and a `}`"},
        {"it''s '{'{name}'}'", {{"name", "X"}}, "it's {X}"},
        {"an apostrophe's own", {}, "an apostrophe's own"},
        {"{n, plural, other {'#' is #}}", {{"n", "5"}}, "# is 5"},
        {"{a, select, x {{b, plural, one {one {c}} other {#}}} other {none}}",
         {{"a", "x"}, {"b", "1"}, {"c", "C"}},
         "one C"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_message(c.pattern, c.args), c.expected) << c.pattern;
}

// Every row's template is well formed: each of its placeholders is closed
// and its id is unique, so the catalogues can be keyed by them.
TEST(Explanations, EveryRowHasAUniqueIdAndBalancedBraces) {
    std::vector<std::string> ids;
    for (const ExplanationRow& row : ExplanationRows) {
        SCOPED_TRACE(row.id);
        // The row's own id is added only after this loop, so it is compared with the earlier rows
        // and not with itself.
        for (const std::string& id : ids) EXPECT_NE(id, row.id);
        ids.emplace_back(row.id);
        int depth = 0;
        bool quoted = false;
        const std::string_view text = row.english;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Outside a quote, an apostrophe opens one only when a brace follows, so that in "an
            // apostrophe's own" is text. Inside a quote the next apostrophe closes it. In "a '{'
            // b" the first one opens, the brace is skipped and the second closes, leaving the
            // depth at 0.
            if (text[i] == '\'' && i + 1 < text.size() && (quoted || text[i + 1] == '{' || text[i + 1] == '}')) {
                quoted = !quoted;
                continue;
            }
            if (quoted) continue;
            if (text[i] == '{') ++depth;
            if (text[i] == '}') --depth;
            // Checked at every character, since "}{" would also come out at 0 in the end.
            EXPECT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0);
        EXPECT_FALSE(quoted);
    }
}

}  // namespace

namespace {

// A long program's error is found wherever it stands, and its run drew what
// its calls drew: the analysis an editor asks for at every change.
TEST(Analysis, ALongProgramIsAnalysedWhole) {
    const std::string clean = long_program();
    EXPECT_EQ(std::count(clean.begin(), clean.end(), '\n'), 2000);
    const Analysis analysis = analyse_text(clean);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(analysis.diagnostics.empty()) << analysis.diagnostics.front().message;
    EXPECT_FALSE(analysis.budget_spent);
    EXPECT_EQ(analysis.subroutines.size(), 60u);
    EXPECT_GT(analysis.main_program.lines, 0);

    // The error is placed by its line, which must come back in the diagnostic after nearly two
    // thousand lines of counting.
    const Analysis failing = analyse_text(long_program(1990));
    ASSERT_FALSE(failing.diagnostics.empty());
    EXPECT_EQ(failing.diagnostics[0].message, "Command 'FORWRD' not found");
    EXPECT_EQ(failing.diagnostics[0].place.line, 1990);
    EXPECT_EQ(failing.diagnostics[0].fixes.size(), 1u);
}

#ifdef KOSPELTR
// The message is kospeltr's own, byte for byte: each table's programs run
// through the program itself, its standard error read back.
std::string kospeltr_error(const std::string& program) {
    // An array and not a pointer to a literal, because mkstemp writes the name it chose over the
    // X's.
    char path[] = "/tmp/kospel-analysis-XXXXXX";
    const int descriptor = mkstemp(path);
    // This text begins with no newline and is not empty, so it equals neither result the test
    // expects, and the failure names its cause.
    if (descriptor < 0) return "<no temporary file>";
    const bool written = write(descriptor, program.data(), program.size()) == static_cast<ssize_t>(program.size());
    // Closed before kospeltr opens the file by its name. The file itself stays until unlink.
    close(descriptor);
    std::string error;
    if (written) {
        // The order of the redirections matters: standard error is first joined to the pipe, then
        // standard output alone is sent away, so the trace is dropped and the message kept. The
        // other way round both would be lost. Input from /dev/null keeps a WAIT from holding up
        // the test.
        const std::string command = std::string(KOSPELTR) + " " + path + " </dev/null 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe != nullptr) {
            char buffer[512];
            std::size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) error.append(buffer, got);
            pclose(pipe);
        }
    }
    unlink(path);
    return error;
}

TEST(Analysis, TheErrorsMessageIsKospeltrsByteForByte) {
    // Pointers to the rows, so no program is copied. The tables live as long as the process, and
    // their rows do not move.
    std::vector<const DiagnosisCase*> cases;
    for (const DiagnosisCase& c : ErrorCases) cases.push_back(&c);
    for (const DiagnosisCase& c : HelpCases) cases.push_back(&c);
    for (const DiagnosisCase& c : WarningCases) cases.push_back(&c);
    for (const DiagnosisCase* c : cases) {
        SCOPED_TRACE(c->name);
        const Analysis analysis = analyse_text(c->program);
        // Errors stand first, so the first diagnostic tells whether the run failed. With only
        // warnings or hints, as for the empty program, kospeltr must write nothing to standard
        // error.
        const bool failed = !analysis.diagnostics.empty() && analysis.diagnostics[0].severity == Severity::Error;
        // kospeltr puts a newline before its message and none after it, so the expected text for
        // JUMP is "\nCommand 'JUMP' not found".
        EXPECT_EQ(failed ? "\n" + analysis.diagnostics[0].message : "", kospeltr_error(c->program));
    }
}
#endif

}  // namespace

namespace {

// The JSON the page reads: every field under its name, read back by a JSON
// library, and valid even where a quoted token is not UTF-8.
TEST(AnalysisJson, TheAnalysisReadsBackWhole) {
    // The quotes and the tab are in the text to test that such characters do no harm. The first
    // two lines run before the error, which gives the variable and the subroutine something to
    // report.
    const std::string program = ": SQ FORWARD 5 ;\nASSIGN N 3 SQ\nFORWRD \"1\"\t";
    const Analysis analysis = analyse_text(program);
    // parse throws on text that is not JSON, which fails the test at once.
    const nlohmann::json json = nlohmann::json::parse(analysis_json(analysis));
    ASSERT_EQ(json["diagnostics"].size(), 1u);
    const nlohmann::json& d = json["diagnostics"][0];
    EXPECT_EQ(d["severity"], "error");
    EXPECT_EQ(d["code"], "command-not-found");
    EXPECT_EQ(d["message"], "Command 'FORWRD' not found");
    // Byte offsets with the end exclusive: the first line has 17 bytes with its newline and the
    // second 14, so FORWRD starts at 31 and its six letters end at 37.
    EXPECT_EQ(d["range"], nlohmann::json::array({31, 37}));
    EXPECT_EQ(d["line"], 3);
    EXPECT_EQ(d["column"], 1);
    EXPECT_EQ(d["fixes"][0]["title"], "Did you mean FORWARD?");
    EXPECT_EQ(d["fixes"][0]["replacement"], "FORWARD");
    EXPECT_EQ(d["explanations"][0]["id"], "did-you-mean");
    // The argument is the name suggested, not the one misspelt, since the sentence is built from
    // it.
    EXPECT_EQ(d["explanations"][0]["args"]["name"], "FORWARD");
    EXPECT_EQ(d["explanations"][0]["text"], "Did you mean FORWARD?");
    EXPECT_EQ(json["budget_spent"], false);
    EXPECT_EQ(json["variables"][0]["name"], "N");
    EXPECT_EQ(json["variables"][0]["value"], 3);
    EXPECT_EQ(json["subroutines"][0]["name"], "SQ");
    // The facts of the run are given even though it ended in an error: SQ was called and drew
    // before FORWRD was met.
    EXPECT_EQ(json["subroutines"][0]["calls"], 1);
    EXPECT_EQ(json["subroutines"][0]["draws"]["lines"], 1);
    EXPECT_EQ(json["main_program"]["text"], analysis.main_program.text);

    // The token is a lone byte FF, a quote and a backslash. FF is not valid UTF-8 and comes back
    // as the replacement character U+FFFD, the bytes EF BF BD, while the other two must be escaped
    // to survive the trip.
    const nlohmann::json odd = nlohmann::json::parse(analysis_json(analyse_text("TURN 1 \xff\"\\ 2")));
    EXPECT_EQ(odd["diagnostics"][0]["message"], "Command '\xEF\xBF\xBD\"\\' not found");
}

}  // namespace

namespace {

// The sentences themselves, as a learner reads them beside the message.
TEST(Analysis, TheExplanationsSentences) {
    // A program and the first explanation of its first diagnostic. The wording follows the
    // command: FORWARD "takes one", ARC "takes 2" and PENUP "takes no numbers", and an operand is
    // named by its position when the command has several.
    const std::pair<const char*, const char*> cases[] = {
        {"FORWARD\nTURN 90", "FORWARD needs a number here; TURN was read as its number."},
        {"ARC 50\n  TURN 90", "ARC needs two numbers here; TURN was read as its second operand."},
        {"ASSIGN A 1 ADD CLS 5", "ADD needs a variable and a number here; CLS was read as its first operand."},
        {"GETX CLS", "GETX needs a variable here; CLS was read as its variable."},
        {"FORWARD10", "Did you mean FORWARD 10? A command and its number need a space between them."},
        {"BG black", "Colours are numbers from 0 to 15: black is 0."},
        {"FORWARD 80 80", "One number too many: FORWARD takes one."},
        {"ARC 10 20 30", "One number too many: ARC takes 2."},
        {"PENUP 5", "One number too many: PENUP takes no numbers."},
        {"ASSIGN I 0\n{ I < 2 ? FORWARD 1\n",
         "Your `{` on line 2 is never closed with `}`: the loop ran once and the "
         "program ended there."},
        {"FORWARD 1\n: SQ FORWARD 5 ;", "`:` starts a definition; definitions come before the main program."},
    };
    for (const auto& [program, sentence] : cases) {
        const Analysis analysis = analyse_text(program);
        // These two guard the indexing by 0 below. Failing either ends the whole test, so the rows
        // after it are not tried.
        ASSERT_FALSE(analysis.diagnostics.empty()) << program;
        ASSERT_FALSE(analysis.diagnostics[0].explanations.empty()) << program;
        EXPECT_EQ(analysis.diagnostics[0].explanations[0].text, sentence) << program;
    }
}

// The endless loop's hint: which loop, how many steps ran, and the variable
// of its condition that never changes; a loop whose count does change is
// not blamed on it.
TEST(Analysis, AnEndlessLoopIsToldWithTheVariableThatStays) {
    AnalysisOptions options;
    options.max_steps = 20000;
    const Analysis stuck = analyse_text("ASSIGN I 0\nASSIGN J 0\n  { I < 4 ? FORWARD 1 ADD J 1 }", options);
    ASSERT_EQ(stuck.diagnostics.size(), 1u);
    const Diagnostic& hint = stuck.diagnostics[0];
    EXPECT_EQ(hint.severity, Severity::Hint);
    EXPECT_EQ(hint.code, "endless-loop");
    EXPECT_EQ(hint.place.line, 3);
    EXPECT_EQ(hint.place.column, 3);
    EXPECT_EQ(hint.message,
              "The loop on line 3, column 3 was still going round after 20000 steps, so the run was "
              "stopped there.");
    // The second explanation is the one about the unchanged variable, and it gives the value the
    // variable kept.
    ASSERT_EQ(hint.explanations.size(), 2u);
    EXPECT_EQ(hint.explanations[1].text, "I stays 0: does the loop change it?");

    // I changes, but never reaches 5: the loop is endless, and I is not said to stay.
    const Analysis moving = analyse_text("ASSIGN I 0\n{ I <> 5 ? ADD I 2 }", options);
    ASSERT_FALSE(moving.diagnostics.empty());
    EXPECT_EQ(moving.diagnostics[0].code, "endless-loop");
    EXPECT_EQ(moving.diagnostics[0].explanations.size(), 1u);

    // Stopped in a subroutine called from the loop: the loop is the caller's.
    const Analysis called = analyse_text(": STEP FORWARD 1 ;\nASSIGN K 1\n{ K > 0 ? STEP }", options);
    ASSERT_FALSE(called.diagnostics.empty());
    EXPECT_EQ(called.diagnostics[0].code, "endless-loop");
    EXPECT_EQ(called.diagnostics[0].place.line, 3);
    // rfind from position 0 can match only at the start, so this asks whether the sentence begins
    // so. The counts behind it are left open. The opening words say that the drawing told is only
    // that of the steps that ran.
    EXPECT_EQ(called.main_program.text.rfind("in the first 20000 steps draws ", 0), 0u) << called.main_program.text;
}

}  // namespace
