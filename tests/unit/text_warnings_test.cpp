// The editor's warnings of openers never closed: the scan must follow the
// executor's reading (tokens by their first character, each definition's
// body ended at its `;`), warn at the opener itself, and stay silent on
// programs whose every part is closed.
#include "frame/text_warnings.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frame/run_sequence.h"

using namespace kospel;

namespace {

using Kind = TextWarningKind;

// One warning the scan must give, its place written as a token and a count rather than an index,
// so a program can be reworded without recounting characters.
struct Expected {
    Kind kind;
    const char* token;  // the opener's token
    // Only whole tokens count: in ": B { 1 = 1 ? } ;\nA B { 1 = 2 ?" the main program's brace is
    // number 2, while the "{" of "{x" would not count at all.
    int occurrence;     // which of the tokens so written, from 1
};

// An empty expected list means that the scan must stay silent on the program.
struct WarningCase {
    const char* name;
    const char* program;
    std::vector<Expected> expected;  // in the order of their places
};

// The index of the n-th token of the text written as token.
int nth_token(const std::string& text, const std::string& token, int n) {
    // A match counts only with a blank, a line feed or an end of the text on both sides, which is
    // enough for the programs below. For "ASSIGN I 0\n{ I < 3" and "{" the match at 11 follows the
    // line feed and gives 11. Without such a match the result is -1.
    std::size_t at = 0;
    for (;;) {
        at = text.find(token, at);
        if (at == std::string::npos) return -1;
        const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '\n';
        const std::size_t after = at + token.size();
        const bool ends = after == text.size() || text[after] == ' ' || text[after] == '\n';
        // n falls only for a whole token, since && leaves --n unevaluated otherwise.
        if (starts && ends && --n == 0) return static_cast<int>(at);
        at = after;
    }
}

// The text goes in without the loader, so the places found are indexes into the program itself and
// can be compared with those of nth_token.
TextWarnings scan(const std::string& text) {
    TextWarnings warnings{};
    scan_text_warnings(text.data(), static_cast<int>(text.size()), warnings);
    return warnings;
}

// A conditional gets one warning at most: once its '!' is read, that is the opener to blame, no
// longer its '('. A '}' ends its loop across a '(' or '!' still open inside, so only the inner
// opener is warned of.
const WarningCase WarningCases[] = {
    {"every part closed", "ASSIGN I 0 { I < 3 ? ( I = 1 ? FORWARD 1 ! TURN 2 ) ADD I 1 }\n( I = 3 ? ! )", {}},
    {"a loop never closed", "ASSIGN I 0\n{ I < 3 ? FORWARD 1 ADD I 1", {{Kind::LoopNotClosed, "{", 1}}},
    {"a conditional with neither '!' nor ')'", "( 1 = 1 ? FORWARD 1", {{Kind::ConditionalNotClosed, "(", 1}}},
    {"an else part never closed", "( 1 = 2 ? FORWARD 1 ! TURN 3", {{Kind::ElseNotClosed, "!", 1}}},
    {"a conditional closed without its '!'",
     "( 1 = 2 ? FORWARD 10 ) FORWARD 20",
     {{Kind::ConditionalWithoutElse, "(", 1}}},
    {"a stray '!' passes over the rest", "FORWARD 1 ! FORWARD 2", {{Kind::ElseNotClosed, "!", 1}}},
    {"a second '!' in an else part shares its ')'", "( 1 = 2 ? TURN 1 ! TURN 2 ! TURN 3 ) TURN 4", {}},
    {"a conditional left open inside a loop",
     "{ 1 = 1 ? ( 1 = 2 ? FORWARD 1 } TURN 1",
     {{Kind::ConditionalNotClosed, "(", 1}}},
    {"an else part left open inside a loop",
     "{ 1 = 1 ? ( 1 = 2 ? FORWARD 1 ! TURN 1 } TURN 1",
     {{Kind::ElseNotClosed, "!", 1}}},
    {"nested loops, the outer one open", "{ 1 = 1 ? { 1 = 2 ? TURN 1 } FORWARD 1", {{Kind::LoopNotClosed, "{", 1}}},
    {"in the order of the text",
     "{ 1 = 1 ? ( 1 = 2 ? FORWARD 1 ) ( 1 = 1 ? TURN 2",
     {{Kind::LoopNotClosed, "{", 1}, {Kind::ConditionalWithoutElse, "(", 1}, {Kind::ConditionalNotClosed, "(", 2}}},
    {"a definition's body ends at its ';'", ": SQ { 1 = 1 ? FORWARD 1 ; SQ TURN 1", {{Kind::LoopNotClosed, "{", 1}}},
    {"each definition alone, then the main program",
     ": A ( 1 = 1 ? ! ) ; : B { 1 = 1 ? } ;\nA B { 1 = 2 ? FORWARD 1",
     {{Kind::LoopNotClosed, "{", 2}}},
    {"a definition's name is no opener", ": { FORWARD 1 ; FORWARD 2", {}},
    {"only the first character counts", "{x 1 = 1 ? (y 1 = 2 ? !z )w }v", {}},
    {"closers with nothing open are left to the run", ") } FORWARD 1 )", {}},
    {"a ';' in the main program changes nothing", "{ 1 = 1 ? ; }", {}},
    {"a definition never closed is the prescan's to report", ": SQ { 1 = 1 ? FORWARD 1", {}},
    {"an empty text", "", {}},
};

TEST(TextWarnings, OpenersNeverClosedAreFoundWhereTheyStand) {
    for (const WarningCase& c : WarningCases) {
        SCOPED_TRACE(c.name);
        const std::string program = c.program;
        const TextWarnings warnings = scan(program);
        // This must stop the test on a mismatch, since the loop below reads items by the expected
        // count.
        ASSERT_EQ(warnings.count, static_cast<int>(c.expected.size()));
        EXPECT_FALSE(warnings.more);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const TextWarning& found = warnings.items[i];
            const Expected& e = c.expected[i];
            EXPECT_EQ(found.kind, e.kind) << "warning " << i;
            EXPECT_EQ(found.start, nth_token(program, e.token, e.occurrence)) << "warning " << i;
            // The end is the index just behind the token, so a lone '{' at 11 ends at 12.
            EXPECT_EQ(found.end, found.start + static_cast<int>(std::string(e.token).size())) << "warning " << i;
        }
    }
}

TEST(TextWarnings, ManyOpenersAndDeepNestingStayWithinTheirBounds) {
    std::string loops;
    // Twice as many open loops as there is room for: the list fills, the rest is told by more
    // alone, and the places kept still rise strictly.
    for (int i = 0; i < 2 * MaxTextWarnings; ++i) loops += "{ 1 = 1 ? FORWARD 1 ";
    TextWarnings warnings = scan(loops);
    EXPECT_EQ(warnings.count, MaxTextWarnings);
    EXPECT_TRUE(warnings.more);
    for (int i = 1; i < warnings.count; ++i) EXPECT_LT(warnings.items[i - 1].start, warnings.items[i].start);

    std::string deep;
    for (int i = 0; i < MaxOpenDepth + 10; ++i) deep += "( 1 = 1 ? ";
    warnings = scan(deep);
    // Past the depth limit only the bound on the count is checked, not how many warnings are kept.
    EXPECT_TRUE(warnings.more);
    EXPECT_LE(warnings.count, MaxTextWarnings);

    // The results of the deep scan are still in warnings, so this also shows that a scan clears
    // count and more, even for a null text of length 0.
    scan_text_warnings(nullptr, 0, warnings);
    EXPECT_EQ(warnings.count, 0);
    EXPECT_FALSE(warnings.more);
}

// The scan reads the loaded text, comments gone, and its places lead back to
// the program as written through the loader's record.
TEST(TextWarnings, PlacesInTheLoadedTextLeadBackToTheProgram) {
    // The '{' in the first comment must not open a loop, nor the '}' in the last one close it. The
    // two blanks in "{  1" let find pass over the brace at byte 4 and reach the real one at 37.
    const std::string program = "[ a { in a comment ] FORWARD 1 [x]\n  {  1 = 1 ? TURN 1 [ } ]";
    SilentOutput output;
    const auto run = make_run(output);
    const RunEnd end = check_text(*run, reinterpret_cast<const unsigned char*>(program.data()), program.size());
    // A loop never closed is no error to the check, so the warning comes with status 0.
    ASSERT_EQ(end.status, 0);
    const LoadedView loaded = loaded_text(*run);
    TextWarnings warnings{};
    scan_text_warnings(loaded.text, loaded.length, warnings);
    ASSERT_EQ(warnings.count, 1);
    EXPECT_EQ(warnings.items[0].kind, Kind::LoopNotClosed);
    EXPECT_EQ(source_offset_of(*run, warnings.items[0].start), static_cast<int64_t>(program.find("{  1")));
}

// Each sentence names the opener it warns of.
TEST(TextWarnings, EachSentenceNamesItsOpener) {
    const std::pair<Kind, const char*> sentences[] = {{Kind::LoopNotClosed, "This '{'"},
                                                      {Kind::ConditionalNotClosed, "This '('"},
                                                      {Kind::ConditionalWithoutElse, "This '('"},
                                                      {Kind::ElseNotClosed, "This '!'"}};
    for (const auto& [kind, opener] : sentences) {
        // rfind from position 0 can match only at the start, so the sentence has to begin with its
        // opener.
        EXPECT_EQ(std::string(text_warning_message(kind)).rfind(opener, 0), 0U) << text_warning_message(kind);
    }
    // Both kinds begin with "This '('", so the loop above could not tell if they shared one
    // sentence.
    EXPECT_STRNE(text_warning_message(Kind::ConditionalNotClosed), text_warning_message(Kind::ConditionalWithoutElse));
}

}  // namespace
