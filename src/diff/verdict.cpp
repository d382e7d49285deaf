// Judging a verdict and writing it out.
#include "diff/verdict.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "diff/reason_parts.h"
#include "draw/palette.h"

namespace kospel {

namespace {

// Ink beyond the reference's by more than this share and this many pixels is
// a difference of its own, though every pixel of it lies near a line that is
// expected: a figure drawn again a pixel off, over and over.
constexpr double OverdrawShare = 1.25;
// For 100 pixels expected the limit is 1.25 * 100 + 16 = 141, so 142 is too many. The slack keeps
// a tiny figure from failing over a few pixels.
constexpr int64_t OverdrawSlack = 16;

// A failing program's score stays below a pass's.
constexpr double FailingScoreCeiling = 0.99;

// Groups described in a reason; the others are counted.
constexpr int GroupsDescribed = 3;

// Declared apart from its body to carry the attribute, which lets the compiler check the arguments
// against the pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The text is cut at 511 characters, so pieces of unknown length, such as a message, are joined on
// outside it.
std::string format(const char* pattern, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

// Both counts come from the same comparison. With nothing expected, only the slack is allowed.
bool overdrawn(const SceneComparison& p) {
    return static_cast<double>(p.actual_drawn) > OverdrawShare * static_cast<double>(p.expected_drawn) + OverdrawSlack;
}

// Without a comparison the two counts say nothing, so no difference is claimed.
bool scenes_differ(const Verdict& v) { return v.compared && v.expected_scenes != v.actual_scenes; }

// Features and commands are sets of bits: a required bit the program lacks, or a forbidden bit it
// has, breaks the rules. append_reasons applies the same masks to name the bits, so the two must
// agree.
bool rules_broken(const Verdict& v, const Judging& j) {
    const Rules& r = j.rules;
    return (r.required.features & ~v.uses.features) != 0 || (r.required.commands & ~v.uses.commands) != 0 ||
           (r.forbidden.features & v.uses.features) != 0 || (r.forbidden.commands & v.uses.commands) != 0;
}

// A trace counts only when it was asked for and the run ended without an error; a run cut short by
// an error would differ at its end anyway, and its ending is told instead.
bool trace_fails(const Verdict& verdict, const Judging& judging) {
    return judging.trace && verdict.compared && verdict.status == 0 && verdict.trace.differs;
}

// Trailing zeros go first, then a bare point: 2.500 becomes "2.5" and 10.000 becomes "10". The
// point stops the loop before it reaches the zeros of the whole number.
std::string seconds_text(double seconds) {
    std::string text = format("%.3f", seconds);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string percent_text(int64_t unmatched, int64_t drawn) {
    const double percent = unmatched_percent(unmatched, drawn);
    // Below 0.05 one decimal would round to "0.0%", as if nothing were unmatched: 1 pixel of 10000
    // is 0.01 and reads "<0.1%".
    if (percent > 0 && percent < 0.05) return "<0.1%";
    return format("%.1f%%", percent);
}

std::string pixels_text(int64_t n) { return std::to_string(n) + (n == 1 ? " pixel" : " pixels"); }

std::string ordinal_wait(int scene) { return "WAIT " + std::to_string(scene); }

}  // namespace

// Which part of the picture a box lies in, by thirds.
std::string part_of_picture(const Group& g) {
    // The box's centre decides, so a figure reaching over several parts is placed by its middle.
    const int x = (g.left + g.right) / 2;
    const int y = (g.top + g.bottom) / 2;
    const char* rows[3] = {"top", "middle", "bottom"};
    const char* columns[3] = {"left", "middle", "right"};
    // A centre at or past the picture's lower edge would give 3; min keeps the index within the
    // three names.
    const int row = std::min(2, y * 3 / ScreenHeight);
    const int column = std::min(2, x * 3 / ScreenWidth);
    if (row == 1 && column == 1) return "the middle of the picture";
    if (row == 1) return std::string("the ") + columns[column] + " of the picture";
    if (column == 1) return std::string("the ") + rows[row] + " of the picture";
    return std::string("the ") + rows[row] + " " + columns[column] + " of the picture";
}

// Where a group lies and what it is: "a line from (220,160) to (320,100)" or
// "12 pixels in the box (10,10)-(20,14)".
std::string shape_of(const Group& g) {
    // Each form but the pixels begins with "a ", which coloured_shape relies on to slip the colour
    // in after it.
    if (g.shape == Shape::Line) return format("a line from (%d,%d) to (%d,%d)", g.x1, g.y1, g.x2, g.y2);
    if (g.shape == Shape::Bent)
        return format("a line from (%d,%d) through (%d,%d) to (%d,%d)", g.x1, g.y1, g.corner_x, g.corner_y, g.x2, g.y2);
    // A circle keeps its centre in x1 and y1 and its radius in x2.
    if (g.shape == Shape::Circle) return format("a circle of radius %d round (%d,%d)", g.x2, g.x1, g.y1);
    if (g.pixels == 1) return format("a pixel at (%d,%d)", g.left, g.top);
    return format("%d pixels in the box (%d,%d)-(%d,%d)", g.pixels, g.left, g.top, g.right, g.bottom);
}

namespace {

// "a yellow (14) circle of radius 30 round (290,292)", "yellow (14), 40
// pixels in the box ...".
std::string coloured_shape(const Group& g) {
    const std::string shape = shape_of(g);
    if (g.shape == Shape::Pixels) return colour_text(g.colour) + ", " + shape;
    // substr(1) drops the "a" but keeps the space, so "a line from ..." becomes "a yellow (14)
    // line from ...".
    return "a " + colour_text(g.colour) + shape.substr(1);
}

// Boxes up to two pixels apart still count as overlapping: one ending at column 10 meets one
// beginning at 12, but not one beginning at 13.
bool overlaps(const Group& a, const Group& b) {
    return a.left <= b.right + 2 && b.left <= a.right + 2 && a.top <= b.bottom + 2 && b.top <= a.bottom + 2;
}

}  // namespace

// With hide set, a missing group is told only by its part of the picture, since its exact place
// would give the reference away. An extra group is the program's own drawing and is told in full
// either way.
std::string group_text(const Group& g, bool hide) {
    if (g.other >= 0) {
        // The same place in another colour: the program's colour is the
        // extra group's own, or the missing group's other.
        const int drawn = static_cast<int>(g.missing ? g.other : g.colour);
        // A missing group carries the reference's colour and an extra one the program's, so the
        // two swap roles: missing red with other blue reads as blue where red is expected.
        const int expected = static_cast<int>(g.missing ? g.colour : g.other);
        const std::string what = g.missing && hide ? std::string("something near ") + part_of_picture(g) : shape_of(g);
        // Only a heap of several pixels takes the plural; a line or a circle is one thing however
        // many pixels it has.
        const bool many = g.shape == Shape::Pixels && g.pixels != 1;
        return what + (many ? " are " : " is ") + colour_text(drawn) + " where " + colour_text(expected) +
               " is expected";
    }
    if (g.missing) {
        if (hide) return colour_text(g.colour) + " is missing near " + part_of_picture(g);
        return "missing: " + coloured_shape(g);
    }
    return "not expected: " + coloured_shape(g);
}

std::string difference_summary(const SceneComparison& p) {
    const long long unmatched = p.missing + p.extra;
    const long long drawn = p.expected_drawn + p.actual_drawn;
    // An empty text means nothing is unmatched, and callers leave it out; a scene can still fail
    // by its background or by too much ink.
    if (unmatched == 0) return "";
    return "largest difference " + pixels_text(p.largest_group) + ", " +
           format("%lld of %lld drawn pixels unmatched (", unmatched, drawn) + percent_text(unmatched, drawn) + ")";
}

// The reasons one scene's comparison gives, each a part of the line.
void picture_reasons(const SceneComparison& p, const Judging& judging, std::vector<std::string>& out) {
    const bool hide = judging.hide_reference;
    if (!p.background_matches) {
        out.push_back("the background is " + colour_text(p.actual_background) + " where " +
                      colour_text(p.expected_background) + " is expected");
    }
    int described = 0;
    // Starts from all the groups found, not only the kept ones, so those that were never kept are
    // counted in the closing "more differences" too.
    int left = p.group_count;
    for (int i = 0; i < p.kept && described < GroupsDescribed; ++i) {
        const Group& g = p.groups[i];
        // One place drawn in the wrong colour can give two groups, red missing with other blue and
        // blue extra with other red. Only earlier groups are searched, so the first of such a pair
        // is told and the second is passed over.
        bool counterpart = false;
        for (int j = 0; j < i && !counterpart; ++j) {
            const Group& h = p.groups[j];
            counterpart =
                g.other >= 0 && h.other == g.colour && h.colour == g.other && h.missing != g.missing && overlaps(g, h);
        }
        // Counted off before the skip, as a counterpart is already told by its partner. With 7
        // groups, 3 described and 1 skipped on the way, "3 more differences" remain.
        --left;
        if (counterpart) continue;
        out.push_back(group_text(g, hide));
        ++described;
    }
    if (left > 0) out.push_back(format("%d more %s", left, left == 1 ? "difference" : "differences"));
    if (overdrawn(p)) {
        // The max keeps the division defined when the reference draws nothing.
        const double times =
            static_cast<double>(p.actual_drawn) / static_cast<double>(std::max<int64_t>(1, p.expected_drawn));
        if (hide) out.push_back(format("%.1f times the ink expected (lines drawn over and over?)", times));
        else
            out.push_back(format("%.1f times the ink expected (%lld pixels where %lld are expected)", times,
                                 static_cast<long long>(p.actual_drawn), static_cast<long long>(p.expected_drawn)));
    }
}

namespace {

std::string quoted(const char* line) { return std::string("\"") + line + "\""; }

}  // namespace

// Meant for a trace that does differ. A trace that ends early is dealt with first, then one that
// goes on too long, so the last two returns can rely on both lines being there.
std::string trace_reason(const Verdict& v, const Judging& judging) {
    const TraceDifference& t = v.trace;
    std::string where = v.trace_has_place ? format(" at line %lld, column %lld of the program",
                                                   static_cast<long long>(v.trace_program_line),
                                                   static_cast<long long>(v.trace_program_column))
                                          : std::string();
    const std::string trace_line = format(" (trace line %lld)", static_cast<long long>(t.line));
    if (!t.has_actual) {
        // The expected line is quoted only when the reference may be shown; the trace line's
        // number is given either way.
        if (judging.hide_reference) return "the trace ends where the reference's goes on" + trace_line;
        return "the trace ends where " + quoted(t.expected) + " is expected" + trace_line;
    }
    if (!t.has_expected)
        return "the trace goes on" + where + " with " + quoted(t.actual) + " where the reference's ends";
    if (judging.hide_reference) return "the trace differs" + where + ": " + quoted(t.actual) + trace_line;
    return "the trace differs" + where + ": " + quoted(t.actual) + " where " + quoted(t.expected) + " is expected" +
           trace_line;
}

namespace {

std::string times_text(int n) { return n == 1 ? "once" : std::to_string(n) + " times"; }

void append_reasons(const Verdict& v, const Judging& judging, std::vector<std::string>& out) {
    // A run that did not end by itself is told by its ending alone; its
    // picture as it stood is for its score and its picture of differences.
    if (!v.compared || v.status != 0 || stopped_by_limit(v)) return;
    // The last scene is the run's end, not a WAIT, so 3 scenes are told as waiting 2 times.
    if (scenes_differ(v)) {
        out.push_back("waits " + times_text(v.actual_scenes - 1) + " where the reference waits " +
                      times_text(v.expected_scenes - 1));
    }
    // An empty picture is told in two words instead of listing each figure as missing. A reference
    // that is empty too makes this no reason.
    if (v.draws_nothing && v.expected_drawn > 0) {
        out.push_back("draws nothing");
    } else if (v.scene_fails) {
        std::vector<std::string> parts;
        picture_reasons(v.picture, judging, parts);
        // With a single scene on both sides there is no doubt which one is meant, so no prefix is
        // made.
        const bool several = v.expected_scenes > 1 || v.actual_scenes > 1;
        std::string prefix;
        // Scenes count from 1 and the last is the end: of 3 scenes, 1 and 2 are WAITs and 3 is the
        // end.
        if (several && v.scene < v.actual_scenes) prefix = "at " + ordinal_wait(v.scene) + ": ";
        else if (several) prefix = stopped_by_limit(v) || v.status != 0 ? "where it stopped: " : "at the end: ";
        // The prefix goes on the first part only, as the others follow it in the same line.
        for (std::size_t i = 0; i < parts.size(); ++i) out.push_back((i == 0 ? prefix : "") + parts[i]);
        const std::string summary = difference_summary(v.picture);
        if (!summary.empty()) out.push_back(summary);
    }
    if (rules_broken(v, judging)) {
        const Rules& r = judging.rules;
        // What the rules ask for and the program lacks, and next what they forbid and it uses;
        // both can be told together.
        const Uses lacking{r.required.features & ~v.uses.features, r.required.commands & ~v.uses.commands};
        const Uses used{r.forbidden.features & v.uses.features, r.forbidden.commands & v.uses.commands};
        if ((lacking.features | lacking.commands) != 0)
            out.push_back("does not use " + uses_text(lacking, judging.commands) + ", as the exercise asks");
        if ((used.features | used.commands) != 0)
            out.push_back("uses " + uses_text(used, judging.commands) + ", which the exercise does not allow");
    }
    if (trace_fails(v, judging)) out.push_back(trace_reason(v, judging));
}

}  // namespace

// The ending that is a reason of its own, before any other.
std::string ending_reason(const Verdict& v, const Judging& judging) {
    // The limits come before the test of reported, so a run stopped by the clock that left no
    // report is told as too slow, not as having no result. result_of keeps the same order.
    if (v.timed_out) return "did not finish within " + seconds_text(judging.wall_guard) + " s of the clock";
    if (v.time_limit) return "did not finish within " + seconds_text(judging.timeout) + " s";
    if (v.step_limit) return "did not finish within " + std::to_string(judging.max_steps) + " steps";
    if (!v.reported) {
        // Signal 0 stands for no signal, which leaves the plainer text below.
        if (v.signal != 0) return format("the check ended with signal %d (%s)", v.signal, strsignal(v.signal));
        return "the check ended without a result";
    }
    // Tested before status, so a program that could not be read is not told as one stopped by an
    // error.
    if (v.read_failed) return std::string("cannot be read: ") + v.message;
    if (v.status != 0) {
        if (v.has_place) {
            return format("stopped by an error at line %lld, column %lld: ", static_cast<long long>(v.line),
                          static_cast<long long>(v.column)) +
                   v.message;
        }
        return std::string("stopped by an error: ") + v.message;
    }
    // An empty text means the run ended by itself; reasons_of uses that to choose where the cause
    // goes.
    return "";
}

bool stopped_by_limit(const Verdict& v) { return v.timed_out || v.step_limit || v.time_limit; }

// The range is tested before the number indexes PaletteNames. read_colour takes the name back out
// of this text, so the " (" after it must stay.
std::string colour_text(int number) {
    if (number < 0 || number > 15) return "a colour of no number";
    return format("%s (%d)", PaletteNames[number], number);
}

double unmatched_percent(int64_t unmatched, int64_t drawn) {
    // Nothing drawn on either side leaves nothing unmatched, and the division is avoided.
    if (drawn == 0) return 0;
    return 100.0 * static_cast<double>(unmatched) / static_cast<double>(drawn);
}

// Any one limit passed fails the scene. The share is compared by multiplying, so an empty scene
// needs no division: 0 > 0 is false. With max_unmatched at 2 and 500 pixels drawn, 10 unmatched
// give 1000 against 1000 and pass, while 11 fail.
bool scene_fails(const SceneComparison& p, const Judging& judging) {
    const double drawn = static_cast<double>(p.expected_drawn + p.actual_drawn);
    const double unmatched = static_cast<double>(p.missing + p.extra);
    return !p.background_matches || p.largest_group > judging.max_group ||
           unmatched * 100.0 > judging.max_unmatched * drawn || overdrawn(p);
}

// The matched part of all ink, the reference's and the program's together: 100 drawn by each, with
// 10 missing and 10 extra, gives 180 / 200 = 0.9. Two empty pictures match in full.
double scene_share(const SceneComparison& p) {
    const int64_t drawn = p.expected_drawn + p.actual_drawn;
    double share = drawn == 0 ? 1.0 : static_cast<double>(drawn - p.missing - p.extra) / static_cast<double>(drawn);
    // Shrinks the share the further the ink goes past the allowance: 200 pixels where 100 are
    // expected multiply it by 0.625. An overdrawn scene has more than 16 pixels drawn, so the
    // divisor is not 0.
    if (overdrawn(p))
        share *= OverdrawShare * static_cast<double>(p.expected_drawn) / static_cast<double>(p.actual_drawn);
    if (!p.background_matches) share *= 0.5;
    return std::clamp(share, 0.0, 1.0);
}

// The order settles which result wins: a limit before an error, and an error before any
// difference, so a picture left by a broken run is not judged as a plain fail.
Result result_of(const Verdict& verdict, const Judging& judging) {
    if (stopped_by_limit(verdict)) return Result::Timeout;
    if (!verdict.reported || verdict.read_failed || verdict.status != 0) return Result::Error;
    if (verdict.scene_fails || scenes_differ(verdict) || rules_broken(verdict, judging) ||
        trace_fails(verdict, judging) || (verdict.draws_nothing && verdict.expected_drawn > 0))
        return Result::Fail;
    return Result::Pass;
}

const char* result_name(Result result) {
    switch (result) {
    case Result::Pass: return "pass";
    case Result::Fail: return "fail";
    case Result::Error: return "error";
    case Result::Timeout: return "timeout";
    }
    // Reached only by a value outside the enum.
    return "error";
}

double score_of(const Verdict& verdict, const Judging& judging) {
    const Result result = result_of(verdict, judging);
    if (result == Result::Pass) return 1;
    // Without a comparison there is no picture to give credit for.
    if (!verdict.compared) return 0;
    // A program whose picture is perfect but which breaks a rule starts from 0.99, so its score
    // stays apart from a pass.
    double score = std::min(verdict.picture_share, FailingScoreCeiling);
    // Each halving adds to the others: a share of 0.8 with a broken rule and a differing trace
    // gives 0.8 * 0.5 * 0.5 = 0.2. An error or a timeout halves it once as well.
    if (result != Result::Fail) score *= 0.5;
    if (rules_broken(verdict, judging)) score *= 0.5;
    if (trace_fails(verdict, judging)) score *= 0.5;
    return score;
}

std::string reasons_of(const Verdict& verdict, const Judging& judging) {
    std::vector<std::string> parts;
    const std::string ending = ending_reason(verdict, judging);
    // The cause follows the ending it explains, or the differences it does.
    const bool cause = verdict.reported && verdict.cause[0] != '\0';
    if (!ending.empty()) parts.push_back(ending);
    if (cause && !ending.empty()) parts.emplace_back(verdict.cause);
    // Adds nothing for a run that was stopped or failed, so after an ending only the cause can
    // follow.
    if (verdict.reported && !verdict.read_failed) append_reasons(verdict, judging, parts);
    if (cause && ending.empty()) parts.emplace_back(verdict.cause);
    std::string text;
    // The separator goes before each part but the first, since text is still empty there.
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

// reasons_of is asked only after a pass is ruled out. Errors and timeouts are written as "fail: "
// too; the ending in the reasons tells them apart.
std::string describe(const Verdict& verdict, const Judging& judging) {
    if (result_of(verdict, judging) == Result::Pass) return "pass";
    return "fail: " + reasons_of(verdict, judging);
}

}  // namespace kospel
