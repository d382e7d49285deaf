// The page's lesson check, built natively, says of a program what kospeldiff
// says of it: for the checker's own fixtures (a square, a house with and
// without WAITs, a flower that must use a subroutine and a loop, and answers
// right and wrong in every way they have: another order, a pixel off,
// another colour, a missing side, an error, an endless loop, too few WAITs,
// no ink at all...), the verdict as JSON is kospeldiff --json's line but for
// the time it took, and a goal that does not run to its end is refused in
// kospeldiff's words. One check follows another in one GoalCheck, as in the
// page, so nothing of a check may leak into the next.
#include "goal_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_table.h"

using namespace kospel;

namespace {

const std::filesystem::path Programs = KOSPEL_DIFF_PROGRAMS;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Said {
    std::string out;
    std::string err;
};

// What kospeldiff writes for the options and files, run from the fixtures'
// folder.
Said kospeldiff(const std::vector<std::string>& arguments) {
    // A file of its own: the tests of this file may run at once.
    std::string pattern = (std::filesystem::temp_directory_path() / "kospel-goal-check-XXXXXX").string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return Said{};
    close(descriptor);
    const std::filesystem::path err = pattern;
    std::string command = "cd " + quoted(Programs.string()) + " && " + quoted(KOSPELDIFF);
    for (const std::string& a : arguments) command += " " + quoted(a);
    command += " 2>" + quoted(err.string());
    Said said;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return said;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) said.out.append(buffer, n);
    pclose(pipe);
    said.err = read_file(err);
    std::filesystem::remove(err);
    return said;
}

// The JSON fields that tell the file and how long its check took are the
// run's own; everything else must agree.
std::string comparable(std::string json) {
    json = std::regex_replace(json, std::regex(R"re("time": [0-9.]+)re"), "\"time\": _");
    json = std::regex_replace(json, std::regex(R"re("(file|learner)": "[^"]*")re"), "\"$1\": _");
    while (!json.empty() && json.back() == '\n') json.pop_back();
    return json;
}

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

struct Case {
    const char* goal;
    const char* answer;
    const char* require;  // kospeldiff's --require, empty for none
};

// Every pair the checker's fixtures make an exercise of, and some they do
// not: a house without its WAITs against the one with them, and back.
std::vector<Case> cases() {
    std::vector<Case> out;
    for (const char* answer :
         {"square.kos", "square_other_way.kos", "square_shifted.kos", "square_three_sides.kos", "square_red.kos",
          "square_black_background.kos", "error.kos", "endless.kos", "waits.kos", "assign_only.kos"})
        out.push_back({"square.kos", answer, ""});
    out.push_back({"random.kos", "random_again.kos", ""});
    out.push_back({"square_three_sides.kos", "square.kos", ""});
    for (const char* answer :
         {"house/answers/nothing.kos", "house/answers/turtle.kos", "house/answers/roof_red.kos",
          "house/answers/roof_high.kos", "house/answers/door_last.kos", "house/answers/door_no_top.kos",
          "house/answers/five_times.kos", "house/answers/roof_140.kos", "house/answers/typo.kos",
          "house/answers/door_first.kos", "house/answers/endless.kos", "house/scenes.kos"})
        out.push_back({"house/house.kos", answer, ""});
    for (const char* answer : {"house/scene_answers/roof_too_soon.kos", "house/scene_answers/no_wait.kos",
                               "house/scene_answers/in_order.kos", "house/house.kos", "waits.kos"})
        out.push_back({"house/scenes.kos", answer, ""});
    for (const char* answer : {"flower/answers/eleven.kos", "flower/answers/loop.kos", "flower/answers/gotos.kos",
                               "flower/answers/no_heart.kos", "flower/flower.kos"})
        out.push_back({"flower/flower.kos", answer, "subroutine,loop"});
    out.push_back({"square.kos", "square_other_way.kos", "conditional"});
    return out;
}

Rules rules_of(const std::string& words) {
    Rules rules{};
    std::size_t start = 0;
    while (!words.empty() && start <= words.size()) {
        const std::size_t comma = std::min(words.find(',', start), words.size());
        EXPECT_TRUE(add_rule(words.substr(start, comma - start), CommandTable, rules.required)) << words;
        start = comma + 1;
    }
    return rules;
}

TEST(GoalCheck, SaysWhatKospeldiffSays) {
    auto check = std::make_unique<GoalCheck>();
    std::string goal_now;
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.goal) + " against " + c.answer + (c.require[0] ? " requiring " : "") + c.require);
        const std::string goal = read_file(Programs / c.goal);
        if (goal != goal_now) {
            std::string problem;
            ASSERT_TRUE(check->set_goal(bytes_of(goal), goal.size(), &problem)) << problem;
            goal_now = goal;
        }
        const std::string answer = read_file(Programs / c.answer);
        const Result result = check->check(bytes_of(answer), answer.size(), rules_of(c.require));
        std::vector<std::string> arguments = {"--json"};
        if (c.require[0] != '\0') arguments.insert(arguments.end(), {"--require", c.require});
        arguments.insert(arguments.end(), {c.goal, c.answer});
        const Said said = kospeldiff(arguments);
        ASSERT_EQ(said.err, "");
        EXPECT_EQ(comparable(json_line(c.answer, "", check->verdict(), check->judging(), check->marks())),
                  comparable(said.out));
        // The picture of differences is there for every answer that does
        // not pass, and only for those.
        EXPECT_EQ(check->differences() != nullptr, result != Result::Pass);
    }
}

// The lines for people, and the same answer checked twice in a row, and
// after another, gives the same words.
TEST(GoalCheck, GivesKospeldiffsLineForPeople) {
    auto check = std::make_unique<GoalCheck>();
    const std::string goal = read_file(Programs / "house/scenes.kos");
    std::string problem;
    ASSERT_TRUE(check->set_goal(bytes_of(goal), goal.size(), &problem)) << problem;
    for (const char* answer : {"house/scene_answers/roof_too_soon.kos", "house/answers/typo.kos",
                               "house/scene_answers/roof_too_soon.kos", "house/scene_answers/roof_too_soon.kos"}) {
        const std::string text = read_file(Programs / answer);
        check->check(bytes_of(text), text.size(), Rules{});
        const Said said = kospeldiff({"house/scenes.kos", answer});
        const std::string line = said.out.substr(0, said.out.find('\n'));
        EXPECT_EQ(std::string(answer) + ": " + describe(check->verdict(), check->judging()), line);
    }
}

// A goal that stops with an error or at a limit is no goal: refused with
// what kospeldiff says of such a reference, and nothing of it kept.
TEST(GoalCheck, RefusesAGoalThatDoesNotEnd) {
    for (const char* goal : {"error.kos", "endless.kos"}) {
        SCOPED_TRACE(goal);
        auto check = std::make_unique<GoalCheck>();
        const std::string text = read_file(Programs / goal);
        std::string problem;
        EXPECT_FALSE(check->set_goal(bytes_of(text), text.size(), &problem));
        EXPECT_FALSE(check->has_goal());
        const Said said = kospeldiff({goal, "square.kos"});
        const std::string told = "kospeldiff: the reference " + std::string(goal) + " ";
        ASSERT_EQ(said.err.rfind(told, 0), 0U) << said.err;
        std::string reason = said.err.substr(told.size());
        reason = reason.substr(0, reason.find(" (--max-steps"));
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        EXPECT_EQ(problem, "the goal program " + reason);
    }
}

}  // namespace
