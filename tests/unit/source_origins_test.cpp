// Where the loaded text came from: the loader's record of each loaded
// character's byte offset in the text as given, and of the place where a
// comment or the size limit stopped it, which an editor needs to mark places
// in the text its user wrote.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/limits.h"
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

RunEnd check(const std::string& text) {
    QuietOutput output;
    return check_source_text(reinterpret_cast<const unsigned char*>(text.data()), text.size(), output);
}

std::vector<int> origins() {
    const LoadedText loaded = loaded_text();
    return std::vector<int>(loaded.origins, loaded.origins + loaded.length);
}

}  // namespace

TEST(SourceOrigins, SkipCommentsCrLfAndReducedWhiteSpace) {
    // "[c]" out, "\r\n" read as one LF at its CR, the run of three blanks
    // kept as its first, the two bytes of "é" one character each.
    const RunEnd end = check("[c]FD\r\n 1   \xc3\xa9");
    ASSERT_EQ(end.status, 0);
    EXPECT_EQ(std::string(loaded_text().text, static_cast<std::size_t>(loaded_text().length)), "FD\n1 \xc3\xa9");
    EXPECT_EQ(origins(), (std::vector<int>{3, 4, 5, 8, 9, 12, 13}));
    EXPECT_EQ(loaded_text().error_origin, -1);
}

TEST(SourceOrigins, LoadErrorsNameTheCommentOrTheLimit) {
    const struct {
        std::string text;
        const char* message;
        int origin;
    } cases[] = {
        {"FD 1 [ open", "Missing ']' in source", 5},
        {"FD 1 [ a [ b ] ]", "Comments may not be nested - two '['s found", 9},
        {"[x]" + std::string(SourceCapacity + 5, 'A'), "Too much source code",
         3 + static_cast<int>(SourceCapacity) - 1},
    };
    for (const auto& c : cases) {
        const RunEnd end = check(c.text);
        EXPECT_EQ(end.status, 1) << c.message;
        EXPECT_STREQ(end.message, c.message);
        EXPECT_EQ(loaded_text().error_origin, c.origin) << c.message;
    }
}

TEST(SourceOrigins, CheckStopsAtThePrescanAndRunsNothing) {
    EXPECT_STREQ(check(": A FD 1").message, "Missing ';' in 'A'");
    // An unknown command in the main program is found only by a run.
    EXPECT_EQ(check(": A FD 1 ; JUMP").status, 0);
}
