// What an output is told: each event with its named fields, the stretch of
// the loaded text that gave it and the turtle once its command has done its
// work; the maths reports; and how a run ends.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/output.h"
#include "frame/run_sequence.h"
#include "support/ran_text.h"

using namespace kospel;

namespace {

class RecordingOutput : public Output {
public:
    RecordingOutput() { take_places(true); }
    void take(const Event& event) override { events.push_back(event); }
    void report_maths(MathsReport report) override { maths.push_back(report); }

    std::vector<Event> events;
    std::vector<MathsReport> maths;
};

struct RecordedRun {
    RecordingOutput output;
    RunEnd end;
    std::string text;  // the loaded text

    // The run is kept: the events' names are its own.
    explicit RecordedRun(const char* program) : ran(run_text(output, program)) {
        end = ran.end;
        text = ran.loaded();
        message = ran.message();
    }
    RanText ran;
    std::string source_of(const Event& event) const {
        return text.substr(static_cast<std::size_t>(event.where.start),
                           static_cast<std::size_t>(event.where.end - event.where.start));
    }
    std::string message;  // copied, since the run is gone
};

TEST(Events, CarryTheirFieldsTheirTextAndTheTurtleAfter) {
    RecordedRun run("[a comment]  FORWARD   10\n TURN 90 GOTO 700 5 ASSIGN A 3 ADD A 4");
    ASSERT_EQ(run.end.status, 0);
    ASSERT_EQ(run.output.events.size(), 6u);  // the start's CLS, then one a command

    const Event& forward = run.output.events[1];
    ASSERT_EQ(forward.kind, EventKind::Forward);
    EXPECT_EQ(forward.forward.distance, 10);
    EXPECT_EQ(forward.forward.from_y, 240);
    EXPECT_EQ(forward.forward.to_y, 250);
    EXPECT_EQ(forward.forward.pen_down, 1);
    EXPECT_EQ(run.source_of(forward), "FORWARD 10");  // white space runs reduced to one
    EXPECT_EQ(forward.turtle.y, 250);

    const Event& turn = run.output.events[2];
    EXPECT_EQ(turn.turn.amount, 90);
    EXPECT_EQ(turn.turtle.heading, 90);

    const Event& go_to = run.output.events[3];
    EXPECT_EQ(go_to.go_to.to_x, 639);  // limited to the last column
    EXPECT_EQ(go_to.go_to.from_x, 320);
    EXPECT_EQ(go_to.turtle.x, 639);
    EXPECT_EQ(run.source_of(go_to), "GOTO 700 5");

    const Event& added = run.output.events[5];
    EXPECT_STREQ(added.added.variable, "A");
    EXPECT_EQ(added.added.operand, 4);
    EXPECT_EQ(added.added.value, 7);
    EXPECT_STREQ(event_name(added), "A");
    Value numbers[MaxEventNumbers];
    ASSERT_EQ(event_numbers(added, numbers), 2);
    EXPECT_EQ(numbers[0], 4);
    EXPECT_EQ(numbers[1], 7);
}

TEST(Events, StructureEventsCoverTheirToken) {
    RecordedRun run(": S FORWARD 1 ; S { 0 > 1 ? }");
    ASSERT_EQ(run.end.status, 0);
    std::vector<std::string> shown;
    for (const Event& event : run.output.events)
        shown.push_back(std::string(EventNames[static_cast<int>(event.kind)]) + " " + run.source_of(event));
    const std::vector<std::string> expected = {"Cls ", "SubroutineStarted S", "Forward FORWARD 1", "SubroutineEnded ;",
                                               "LoopHeader {"};
    EXPECT_EQ(shown, expected);
}

TEST(Events, MathsReportsGoThroughTheOutput) {
    RecordedRun run("ASSIGN A 0 POWN A 0 ROOTN A 2 FORWARD 10");
    EXPECT_EQ(run.end.status, 0);
    const std::vector<MathsReport> expected = {MathsReport::PowerDomain, MathsReport::LogSingularity};
    EXPECT_EQ(run.output.maths, expected);
    EXPECT_STREQ(maths_report_text(MathsReport::PowerDomain), "pow: DOMAIN error\r\n");
}

TEST(Events, AnErrorEndsTheRunWithItsPlace) {
    const struct {
        const char* program;
        const char* message;
        const char* token;  // what the error's place covers, from its start to the read position
    } cases[] = {
        {"FORWARD 1 JUMP 3", "Command 'JUMP' not found", "JUMP"},
        {"ASSIGN COUNTERVARIABLE_X 5", "Token 'COUNTERVARIABLE_' too long", "COUNTERVARIABLE_X"},
        {"FORWARD B", "Variable 'B' not found", "B"},
    };
    for (const auto& c : cases) {
        RecordedRun run(c.program);
        EXPECT_EQ(run.end.status, 1) << c.program;
        EXPECT_EQ(run.message, c.message) << c.program;
        EXPECT_EQ(run.text.substr(static_cast<std::size_t>(run.end.where.start),
                                  static_cast<std::size_t>(run.end.where.end - run.end.where.start)),
                  c.token)
            << c.program;
    }
}

}  // namespace
