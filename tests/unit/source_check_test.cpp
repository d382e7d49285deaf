// A check of a text without running it, as an editor asks for one while its
// user types: the loader and the prescan only; and the places of the errors
// whose cause is an opener never closed, which point at that opener rather
// than at the end of the text where the error is found.
#include <string>

#include <gtest/gtest.h>

#include "core/output.h"
#include "frame/run_sequence.h"

using namespace kospel;

namespace {

class QuietOutput : public Output {
public:
    bool set_up_display() override { return true; }
    void restore_display() override {}
    void report(const Event&) override {}
    void report_maths(MathsReport) override {}
    void wait_for_key() override {}
    void finish_run() override {}
};

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The loaded text that the error's span covers.
std::string marked(const RunEnd& end) {
    const LoadedText loaded = loaded_text();
    if (end.where.start < 0 || end.where.end > loaded.length || end.where.end < end.where.start) return "?";
    return std::string(loaded.text + end.where.start, static_cast<std::size_t>(end.where.end - end.where.start));
}

}  // namespace

TEST(SourceCheck, StopsAfterThePrescanAndRunsNothing) {
    const std::string unclosed = "[ one ] : A FORWARD 1";
    const RunEnd missing = check_source_text(bytes_of(unclosed), unclosed.size());
    EXPECT_STREQ(missing.message, "Missing ';' in 'A'");
    // An unknown command in the main program is found only by a run.
    const std::string unknown = ": A FORWARD 1 ; JUMP";
    EXPECT_EQ(check_source_text(bytes_of(unknown), unknown.size()).status, 0);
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
        QuietOutput output;
        const RunEnd end = run_source_text(bytes_of(c.text), c.text.size(), output);
        EXPECT_STREQ(end.message, c.message);
        EXPECT_EQ(marked(end), c.marked) << c.message;
    }
    // The nested conditional's own parenthesis, not the first one.
    QuietOutput output;
    const std::string nested = "ASSIGN A 5 ( A < 3 ? FORWARD 1 ( A = 2 ? TURN 4";
    EXPECT_EQ(run_source_text(bytes_of(nested), nested.size(), output).where.start, 31);
}
