// Verdicts as lines: the results' rules, and JSON that stays valid whatever
// bytes a program's names hold.
#include "diff/verdict.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

using namespace kospel;

namespace {

const Judging Strict{0, false, 2, 0};

std::unique_ptr<Verdict> compared(int64_t drawn_each, int64_t missing, int64_t extra) {
    auto verdict = std::make_unique<Verdict>();
    verdict->reported = true;
    verdict->compared = true;
    verdict->picture = PictureComparison{drawn_each, drawn_each, missing, extra, true};
    return verdict;
}

TEST(Verdict, MaxUnmatchedIsAShareOfAllDrawnPixels) {
    const auto verdict = compared(500, 5, 5);  // 10 of 1000: 1%
    EXPECT_EQ(result_of(*verdict, Strict), Result::Fail);
    EXPECT_EQ(result_of(*verdict, Judging{1, false, 2, 0}), Result::Pass);
    EXPECT_EQ(result_of(*verdict, Judging{0.99, false, 2, 0}), Result::Fail);
    EXPECT_EQ(describe(*verdict, Strict), "fail: 10 of 1000 drawn pixels unmatched (1.0%)");
    EXPECT_EQ(describe(*compared(50000, 1, 0), Strict), "fail: 1 of 100000 drawn pixels unmatched (<0.1%)");
    EXPECT_EQ(describe(*compared(0, 0, 0), Strict), "pass");
}

TEST(Verdict, JsonEscapesWhatIsNotText) {
    auto verdict = std::make_unique<Verdict>();
    verdict->reported = true;
    verdict->status = 1;
    // A name with a quote, a control character, a valid two-byte character,
    // a lone byte above 0x7F and an overlong form.
    const char message[] = "Variable 'a\"b\x01\xc3\xa9\xff\xc0\xaf' not found";
    std::snprintf(verdict->message, sizeof verdict->message, "%s", message);
    const std::string line = json_line("x\\y.kos", *verdict, Strict);
    EXPECT_NE(line.find("\"file\": \"x\\\\y.kos\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"message\": \"Variable 'a\\\"b\\u0001\xc3\xa9\\u00ff\\u00c0\\u00af' not found\""),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("\"result\": \"error\""), std::string::npos);
    EXPECT_NE(line.find("\"line\": null"), std::string::npos);
}

}  // namespace
