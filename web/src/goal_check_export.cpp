// The entry points of the page's lesson check (goal_check.h): a goal program
// run and its picture handed to the page, then a learner's program checked
// against it, the verdict's result, reasons, score and picture of
// differences asked for afterwards. The worker's script calls them.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "commands/command_table.h"
#include "diff/difference_image.h"
#include "goal_check.h"

namespace kospel {
namespace {

struct PageCheck {
    GoalCheck check;
    std::string goal;  // the goal program's text, to run it again only when it changes
    std::string problem;
    std::string reasons;
    uint8_t palette[ScreenColours * 3] = {};
};

PageCheck& page_check() {
    static const auto made = std::make_unique<PageCheck>();
    return *made;
}

// Rules as kospeldiff's --require takes them: words joined by commas. False
// for a word it does not take.
bool read_rules(const std::string& words, Uses& into) {
    if (words.empty()) return true;
    std::size_t start = 0;
    while (start <= words.size()) {
        const std::size_t comma = std::min(words.find(',', start), words.size());
        if (!add_rule(words.substr(start, comma - start), CommandTable, into)) return false;
        start = comma + 1;
    }
    return true;
}

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// Runs the goal program text, unless it is the goal already. Returns 0, or 1
// when it does not run to its end (kospel_goal_problem says why).
EMSCRIPTEN_KEEPALIVE int kospel_goal(const unsigned char* bytes, int size) {
    PageCheck& p = page_check();
    const std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    if (p.check.has_goal() && text == p.goal) return 0;
    p.goal = text;
    p.problem.clear();
    if (!p.check.set_goal(bytes, static_cast<std::size_t>(size), &p.problem)) return 1;
    const Scene& end = p.check.goal_end();
    for (int i = 0; i < ScreenColours; ++i) {
        p.palette[3 * i] = end.palette[i].red;
        p.palette[3 * i + 1] = end.palette[i].green;
        p.palette[3 * i + 2] = end.palette[i].blue;
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* kospel_goal_problem() { return page_check().problem.c_str(); }

// The goal's picture at its end: a colour index a pixel, row by row, and the
// 16 colours' red, green and blue.
EMSCRIPTEN_KEEPALIVE const uint8_t* kospel_goal_pixels() { return page_check().check.goal_end().pixels; }
EMSCRIPTEN_KEEPALIVE const uint8_t* kospel_goal_palette() { return page_check().palette; }

// Checks the program text against the goal with the rules required
// (kospeldiff's --require words, joined by commas). Returns the result: 0
// pass, 1 fail, 2 error, 3 timeout; -1 when there is no goal or a rule is
// not one kospeldiff takes.
EMSCRIPTEN_KEEPALIVE int kospel_compare(const unsigned char* bytes, int size, const char* required) {
    PageCheck& p = page_check();
    Rules rules{};
    if (!p.check.has_goal() || !read_rules(required, rules.required)) return -1;
    const Result result = p.check.check(bytes, static_cast<std::size_t>(size), rules);
    p.reasons = reasons_of(p.check.verdict(), p.check.judging());
    return static_cast<int>(result);
}

// The latest check's reasons (empty for a pass), its mark from 0 to 1, and
// its picture of differences (DifferenceWidth by DifferenceHeight, RGB), or
// 0 after a pass.
EMSCRIPTEN_KEEPALIVE const char* kospel_compare_reasons() { return page_check().reasons.c_str(); }
EMSCRIPTEN_KEEPALIVE double kospel_compare_score() {
    const PageCheck& p = page_check();
    return p.check.marks().share();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* kospel_compare_differences() { return page_check().check.differences(); }
EMSCRIPTEN_KEEPALIVE int kospel_differences_height() { return DifferenceHeight; }

}  // extern "C"
