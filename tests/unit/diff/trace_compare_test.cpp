// The trace comparer: the first differing line, its number and both lines,
// whatever the pieces the trace arrives in.
#include "diff/trace_compare.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace kospel;

namespace {

struct TraceCase {
    const char* name;
    const char* reference;
    std::vector<const char*> actual;  // as the trace output delivers it, line by line
    bool differs;
    int64_t line;
    const char* expected;  // nullptr: the reference's trace has no such line
    const char* got;       // nullptr: the actual trace has no such line
};

const TraceCase TraceCases[] = {
    {"the same", "\nCLS\nForward 10", {"\nCLS", "\nForward 10"}, false, 0, "", ""},
    {"another number",
     "\nCLS\nForward 10\nTurn 90",
     {"\nCLS", "\nForward 12", "\nTurn 90"},
     true,
     3,
     "Forward 10",
     "Forward 12"},
    {"a line cut short", "\nCLS\nForward 100", {"\nCLS", "\nForward 10"}, true, 3, "Forward 100", "Forward 10"},
    {"a line cut short, more to come",
     "\nForward 100\nTurn 9",
     {"\nForward 10", "\nTurn 9"},
     true,
     2,
     "Forward 100",
     "Forward 10"},
    {"a line too long", "\nForward 10\nTurn 9", {"\nForward 100", "\nTurn 9"}, true, 2, "Forward 10", "Forward 100"},
    {"the actual trace ends early",
     "\nCLS\nForward 10\nTurn 90",
     {"\nCLS", "\nForward 10"},
     true,
     4,
     "Turn 90",
     nullptr},
    {"the actual trace goes on", "\nCLS", {"\nCLS", "\nForward 10", "\nTurn 90"}, true, 3, nullptr, "Forward 10"},
    {"an empty actual trace", "\nCLS", {}, true, 2, "CLS", nullptr},
    {"a line of two lines",
     "\nCircle r=5\n\tbounds: 1\nCLS",
     {"\nCircle r=5\n\tbounds: 2", "\nCLS"},
     true,
     3,
     "\tbounds: 1",
     "\tbounds: 2"},
    {"lines in pieces that are not lines",
     "\nCLS\nFG 14\nTurn 90",
     {"\nCL", "S\nF", "G 15\nTu", "rn 90"},
     true,
     3,
     "FG 14",
     "FG 15"},
};

TEST(TraceComparer, FindsTheFirstDifferingLine) {
    for (const TraceCase& c : TraceCases) {
        SCOPED_TRACE(c.name);
        TraceComparer comparer(c.reference, std::strlen(c.reference));
        for (const char* piece : c.actual) {
            // A write must return true even once the traces have parted, as cases with more pieces
            // after the difference show.
            EXPECT_TRUE(comparer.write(piece, std::strlen(piece)));
        }
        TraceDifference difference{};
        comparer.finish(difference);
        ASSERT_EQ(difference.differs, c.differs);
        // With no difference the line and texts go unchecked, so those fields of the first case
        // have no effect.
        if (!c.differs) continue;
        EXPECT_EQ(difference.line, c.line);
        // The flags tell a line that is absent from one that is empty, since both give an empty
        // text below.
        EXPECT_EQ(difference.has_expected, c.expected != nullptr);
        EXPECT_EQ(difference.has_actual, c.got != nullptr);
        EXPECT_STREQ(difference.expected, c.expected != nullptr ? c.expected : "");
        EXPECT_STREQ(difference.actual, c.got != nullptr ? c.got : "");
    }
}

// Both second lines are three times the capacity and differ from their first character. The
// capacity includes the terminating zero, so one character less is kept of each.
TEST(TraceComparer, LongLinesAreCutToFit) {
    const std::string reference = "\n" + std::string(3 * TraceTextCapacity, 'a');
    const std::string actual = "\n" + std::string(3 * TraceTextCapacity, 'b');
    TraceComparer comparer(reference.data(), reference.size());
    comparer.write(actual.data(), actual.size());
    TraceDifference difference{};
    comparer.finish(difference);
    ASSERT_TRUE(difference.differs);
    EXPECT_EQ(std::strlen(difference.expected), TraceTextCapacity - 1);
    EXPECT_EQ(std::strlen(difference.actual), TraceTextCapacity - 1);
}

}  // namespace
