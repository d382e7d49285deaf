// A check of a text without running it, as an editor asks for one while its
// user types: the loader and the prescan only; and the places of the errors
// whose cause is an opener never closed, which point at that opener rather
// than at the end of the text where the error is found.
#include <string>

#include <gtest/gtest.h>

#include "core/output.h"
#include "frame/run_sequence.h"
#include "support/ran_text.h"

using namespace kospel;

namespace {

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The message of a check of the text, and its status.
struct Checked {
    int status;
    std::string message;
};
Checked check(const std::string& text) {
    SilentOutput output;
    const auto run = make_run(output);
    const RunEnd end = check_text(*run, bytes_of(text), text.size());
    return Checked{end.status, end.message != nullptr ? end.message : ""};
}

}  // namespace

TEST(SourceCheck, StopsAfterThePrescanAndRunsNothing) {
    const std::string unclosed = "[ one ] : A FORWARD 1";
    EXPECT_EQ(check(unclosed).message, "Missing ';' in 'A'");
    // An unknown command in the main program is found only by a run.
    const std::string unknown = ": A FORWARD 1 ; JUMP";
    EXPECT_EQ(check(unknown).status, 0);
}

TEST(SourceCheck, AnOpenerNeverClosedIsWhereItsErrorPoints) {
    const struct {
        std::string text;
        const char* message;
        std::string marked;  // with the white space after it, which the page trims
    } cases[] = {
        {": SQUARE FORWARD 10 TURN 90", "Missing ';' in 'SQUARE'", ": SQUARE"},
        {"ASSIGN A 5 { A < 3 ? FORWARD 1", "Brace mismatch", "{"},
        {"ASSIGN A 1 ( A < 3 FORWARD 1", "Incomplete conditional statement", "("},
        {"ASSIGN A 5 ( A < 3 ? FORWARD 1 ( A = 2 ? TURN 4", "Condition nesting error", "("},
    };
    for (const auto& c : cases) {
        SilentOutput output;
        const RanText ran = run_text(output, c.text);
        EXPECT_EQ(ran.message(), c.message);
        EXPECT_EQ(ran.covered(ran.end.where), c.marked) << c.message;
    }
    // The nested conditional's own parenthesis, not the first one.
    SilentOutput output;
    const std::string nested = "ASSIGN A 5 ( A < 3 ? FORWARD 1 ( A = 2 ? TURN 4";
    EXPECT_EQ(run_text(output, nested).end.where.start, 31);
}
