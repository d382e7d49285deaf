// Verdicts as lines: the results' rules, the reasons people read, the score,
// and JSON that stays valid whatever bytes a program's names hold.
#include "diff/verdict.h"

#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "diff/marks.h"

using namespace kospel;

namespace {

Judging judging(int64_t max_group, double max_unmatched) {
    Judging j{};
    j.max_group = max_group;
    j.max_unmatched = max_unmatched;
    j.timeout = 2;
    j.wall_guard = 15;
    return j;
}

constexpr int64_t NoGroupLimit = std::numeric_limits<int64_t>::max();
const Judging Strict = judging(NoGroupLimit, 0);
const Judging Default = judging(4, 100);

SceneComparison picture(int64_t drawn_each, int64_t missing, int64_t extra, int64_t largest) {
    SceneComparison p{};
    p.expected_drawn = p.actual_drawn = drawn_each;
    p.missing = missing;
    p.extra = extra;
    p.largest_group = largest;
    p.background_matches = true;
    p.expected_background = p.actual_background = 1;
    return p;
}

// A verdict of one scene, judged as its worker judges it.
std::unique_ptr<Verdict> compared(const SceneComparison& p, const Judging& j) {
    auto verdict = std::make_unique<Verdict>();
    verdict->reported = true;
    verdict->compared = true;
    verdict->expected_scenes = verdict->actual_scenes = verdict->scene = 1;
    verdict->picture = p;
    verdict->scene_fails = scene_fails(p, j);
    verdict->expected_drawn = p.expected_drawn;
    verdict->actual_drawn = p.actual_drawn;
    verdict->missing = p.missing;
    verdict->extra = p.extra;
    verdict->largest_group = p.largest_group;
    verdict->picture_share = scene_share(p);
    return verdict;
}

TEST(Verdict, MaxUnmatchedIsAShareOfAllDrawnPixels) {
    const SceneComparison p = picture(500, 5, 5, 5);  // 10 of 1000: 1%
    EXPECT_TRUE(scene_fails(p, Strict));
    EXPECT_FALSE(scene_fails(p, judging(NoGroupLimit, 1)));
    EXPECT_TRUE(scene_fails(p, judging(NoGroupLimit, 0.99)));
    EXPECT_EQ(describe(*compared(p, Strict), Strict),
              "fail: largest difference 5 pixels, 10 of 1000 drawn pixels unmatched (1.0%)");
    EXPECT_EQ(describe(*compared(picture(50000, 1, 0, 1), Strict), Strict),
              "fail: largest difference 1 pixel, 1 of 100000 drawn pixels unmatched (<0.1%)");
    EXPECT_EQ(describe(*compared(picture(0, 0, 0, 0), Strict), Strict), "pass");
}

// The largest group decides by default, whatever the share: a stray pixel
// on a small picture passes, a short missing line on a large one fails.
TEST(Verdict, TheLargestGroupDecides) {
    struct Case {
        SceneComparison p;
        bool fails;
    };
    const Case cases[] = {
        {picture(20, 1, 1, 1), false},     // 5% unmatched, in groups of one
        {picture(20, 4, 0, 4), false},     // a group as large as allowed
        {picture(100000, 5, 0, 5), true},  // one pixel more, a tiny share
        {picture(1000, 0, 0, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(scene_fails(c.p, Default), c.fails) << c.p.largest_group;
}

// Ink beyond a quarter more than the reference's fails, though every pixel
// of it lies near an expected line; and lowers the score in proportion.
TEST(Verdict, InkDrawnOverAndOverFails) {
    SceneComparison p = picture(1000, 0, 0, 0);
    p.actual_drawn = 1267;
    EXPECT_TRUE(scene_fails(p, Default));
    EXPECT_NEAR(scene_share(p), 1250.0 / 1267.0, 1e-9);
    const auto verdict = compared(p, Default);
    EXPECT_EQ(describe(*verdict, Default), "fail: 1.3 times the ink expected (1267 pixels where 1000 are expected)");
    p.actual_drawn = 1266;
    EXPECT_FALSE(scene_fails(p, Default));
}

// Reasons name colours and places, and say less of the reference when it is
// hidden.
TEST(Verdict, ReasonsNameColoursAndPlaces) {
    SceneComparison p = picture(2000, 37, 201, 201);
    p.group_count = 3;
    p.kept = 3;
    p.groups[0] = Group{false, 4, 12, 201, 220, 160, 420, 260, Shape::Pixels, 0, 0, 0, 0, 0, 0};
    p.groups[1] = Group{true, 12, 4, 201, 220, 160, 420, 260, Shape::Pixels, 0, 0, 0, 0, 0, 0};
    p.groups[2] = Group{true, 6, -1, 37, 302, 320, 338, 320, Shape::Line, 302, 320, 338, 320, 0, 0};
    const std::string shown = describe(*compared(p, Default), Default);
    EXPECT_EQ(shown,
              "fail: 201 pixels in the box (220,160)-(420,260) are red (4) where light red (12) is expected; "
              "missing: a brown (6) line from (302,320) to (338,320); "
              "largest difference 201 pixels, 238 of 4000 drawn pixels unmatched (6.0%)");
    Judging hidden = Default;
    hidden.hide_reference = true;
    const std::string hidden_text = describe(*compared(p, hidden), hidden);
    EXPECT_EQ(hidden_text.find("(302,320)"), std::string::npos) << hidden_text;
    EXPECT_NE(hidden_text.find("brown (6) is missing near the bottom of the picture"), std::string::npos)
        << hidden_text;
    p.background_matches = false;
    p.actual_background = 0;
    EXPECT_NE(describe(*compared(p, Default), Default).find("the background is black (0) where blue (1) is expected"),
              std::string::npos);
}

TEST(Verdict, ScoresAreOneForAPassAndBelowForTheRest) {
    const auto pass = compared(picture(1000, 1, 0, 1), Default);
    EXPECT_EQ(result_of(*pass, Default), Result::Pass);
    EXPECT_EQ(score_of(*pass, Default), 1.0);
    const auto fail = compared(picture(1000, 100, 100, 50), Default);
    EXPECT_EQ(result_of(*fail, Default), Result::Fail);
    EXPECT_NEAR(score_of(*fail, Default), 0.9, 1e-9);
    // A fail with every pixel matched (a broken rule, say) stays below 1 and
    // is halved for the rule.
    const CommandEntry rows[CommandCount + 1] = {};
    Judging ruled = Default;
    ruled.commands = rows;
    ruled.rules.required.features = LoopFeature;
    const auto unlooped = compared(picture(1000, 0, 0, 0), ruled);
    EXPECT_EQ(result_of(*unlooped, ruled), Result::Fail);
    EXPECT_NEAR(score_of(*unlooped, ruled), 0.495, 1e-9);
    EXPECT_EQ(describe(*unlooped, ruled), "fail: does not use a loop, as the exercise asks");
    // An error halves its picture's share; a file never read scores 0.
    auto error = compared(picture(1000, 0, 0, 0), Default);
    error->status = 1;
    EXPECT_EQ(result_of(*error, Default), Result::Error);
    EXPECT_NEAR(score_of(*error, Default), 0.495, 1e-9);
    auto unread = std::make_unique<Verdict>();
    unread->reported = true;
    unread->read_failed = true;
    EXPECT_EQ(score_of(*unread, Default), 0.0);
}

TEST(Verdict, JsonEscapesWhatIsNotText) {
    auto verdict = std::make_unique<Verdict>();
    verdict->reported = true;
    verdict->status = 1;
    // A name with a quote, a control character, a valid two-byte character,
    // a lone byte above 0x7F and an overlong form.
    const char message[] = "Variable 'a\"b\x01\xc3\xa9\xff\xc0\xaf' not found";
    std::snprintf(verdict->message, sizeof verdict->message, "%s", message);
    const std::string line = json_line("x\\y.kos", "x", *verdict, Strict, mark_of(*verdict, Strict, {}));
    EXPECT_NE(line.find("\"file\": \"x\\\\y.kos\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"message\": \"Variable 'a\\\"b\\u0001\xc3\xa9\\u00ff\\u00c0\\u00af' not found\""),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("\"result\": \"error\""), std::string::npos);
    EXPECT_NE(line.find("\"line\": null"), std::string::npos);
}

}  // namespace
