// A run stops after any step and goes on where it stopped: resumed one step
// at a time, or a few, it writes exactly the trace it writes in one go, ends
// the same way at the same place; a WAIT stops it until its driver resumes
// it; and two runs of different programs interleaved in one process each
// write the trace they write alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/run_sequence.h"
#include "trace/string_sink.h"
#include "trace/text_sink.h"
#include "trace/trace_output.h"

using namespace kospel;

namespace {

// A program, its trace output and its run, started.
struct TracedRun {
    explicit TracedRun(const std::string& text, uint64_t budget = 0) : program(text) {
        RunOptions options;
        options.fixed_seed = true;
        options.seed = 99;
        options.token_budget = budget;
        start_run(*run, memory_source(reinterpret_cast<const unsigned char*>(program.data()), program.size()), options);
    }
    // The run resumed steps at a time until it ends, every WAIT answered at
    // once; the WAITs it met are counted.
    RunEnd finish(uint64_t steps) {
        for (;;) {
            const Stop stop = resume(*run, steps);
            if (stop == Stop::Waiting) ++waits;
            if (stop == Stop::Finished || stop == Stop::Failed) break;
        }
        output.flush();
        const RunEnd end = end_run(*run);
        message = end.message != nullptr ? end.message : "";
        return end;
    }
    std::string program;
    StringSink sink;
    TraceOutput output{sink, Delivery::Buffered};
    std::unique_ptr<Run> run = make_run(output);
    int waits = 0;
    std::string message;
};

// Programs with every kind of step: commands, calls and returns, loops,
// conditionals both ways, WAITs, an error after some steps, a budget.
const char* const Programs[] = {
    ": SQ ASSIGN I 0 { I < 4 ? FORWARD 20 TURN 90 ADD I 1 } ; FG 14 SQ TURN 45 SQ",
    "ASSIGN A 0 { A < 5 ? ADD A 1 ( A = 3 ? WAIT CIRCLE A ! ARC A 90 ) ( A > 3 ? GOTO A A ! ) } ELLIPSE 3 4",
    ": R RAND X 10 ( X > 4 ? ; ! ADD N 1 ) ; ASSIGN X 0 ASSIGN N 0 R R R R GETX X GETY X GETANG X",
    "ASSIGN Q 5 { Q > -2 ? SUB Q 1 ASSIGN D 6 DIV D Q FORWARD D }",
    "ASSIGN J 0 { J < 3 ? ADD J 1 } ( J <",
    "PENUP WAIT WAIT PENDN FORWARD 1 ! FORWARD 2 ) BG 3 CLS",
};

TEST(Resume, AnyNumberOfStepsAtATimeGivesTheSameRun) {
    for (const char* program : Programs) {
        TracedRun whole(program);
        const RunEnd whole_end = whole.finish(AllSteps);
        for (uint64_t steps : {1, 2, 3, 7}) {
            SCOPED_TRACE(std::string(program) + ", " + std::to_string(steps) + " steps at a time");
            TracedRun parts(program);
            const RunEnd end = parts.finish(steps);
            EXPECT_EQ(parts.sink.text, whole.sink.text);
            EXPECT_EQ(end.status, whole_end.status);
            EXPECT_EQ(parts.message, whole.message);
            EXPECT_EQ(end.where.start, whole_end.where.start);
            EXPECT_EQ(end.where.end, whole_end.where.end);
            EXPECT_EQ(parts.waits, whole.waits);
        }
    }
}

TEST(Resume, TheTokenBudgetStopsAtTheSameTokenHoweverTheRunIsResumed) {
    const std::string program = "ASSIGN I 0 { I < 50 ? ADD I 1 ( I > 20 ? FORWARD I ! ) }";
    for (uint64_t budget : {3, 40, 41, 97, 230}) {
        TracedRun whole(program, budget);
        const RunEnd whole_end = whole.finish(AllSteps);
        ASSERT_EQ(whole.message, TokenBudgetMessage) << budget;
        TracedRun parts(program, budget);
        const RunEnd end = parts.finish(1);
        EXPECT_EQ(parts.sink.text, whole.sink.text) << budget;
        EXPECT_EQ(end.where.start, whole_end.where.start) << budget;
        EXPECT_EQ(end.where.end, whole_end.where.end) << budget;
    }
}

TEST(Resume, AWaitStopsTheRunUntilItIsResumed) {
    TracedRun traced("FORWARD 1 WAIT TURN 2");
    EXPECT_EQ(resume(*traced.run, AllSteps), Stop::Waiting);
    traced.output.flush();
    // The wait's line is there, its end not yet.
    EXPECT_EQ(traced.sink.text, "\nCLS\nForward 1\nWaiting for key");
    EXPECT_EQ(resume(*traced.run, AllSteps), Stop::Finished);
    traced.output.flush();
    EXPECT_EQ(traced.sink.text, "\nCLS\nForward 1\nWaiting for key\nWait ended\nTurn 2");
    // A run that has ended stays ended.
    EXPECT_EQ(resume(*traced.run, AllSteps), Stop::Finished);
}

TEST(Resume, AStepBudgetIsCountedInSteps) {
    TracedRun traced("FORWARD 1 TURN 2 : X ( 1 = 1 ? PENUP ! ) PENDN");
    EXPECT_EQ(resume(*traced.run, 0), Stop::StepsSpent);
    EXPECT_EQ(resume(*traced.run, 2), Stop::StepsSpent);
    traced.output.flush();
    EXPECT_EQ(traced.sink.text, "\nCLS\nForward 1\nTurn 2");
    // ':' is a name no command or subroutine bears: the third step fails.
    EXPECT_EQ(resume(*traced.run, 1), Stop::Failed);
    EXPECT_STREQ(traced.run->error.message, "Command ':' not found");
}

// What steps_taken holds at each stop of a run resumed with a few steps at a
// time: every step it took, the WAIT's at its stop and the end of the WAIT
// as the first step after it; neither the text running out nor a step that
// fails.
TEST(Resume, EveryStepTakenIsCounted) {
    struct Case {
        const char* program;
        uint64_t steps;                // given to each resume
        std::vector<uint64_t> counts;  // steps_taken after each resume, to the end
        Stop last;
    };
    const Case cases[] = {
        {"FORWARD 1 TURN 2 CLS", 2, {2, 3}, Stop::Finished},
        {"FORWARD 1 TURN 2 CLS", 3, {3, 3}, Stop::Finished},
        {"FORWARD 1 WAIT TURN 2", 5, {2, 4}, Stop::Finished},
        {"WAIT WAIT", 1, {1, 2, 3, 4, 4}, Stop::Finished},
        // A loop's turn: the header with its condition, the body's command,
        // the '}'; the last header passes over the body.
        {"ASSIGN I 0 { I < 2 ? ADD I 1 }", 4, {4, 8, 8}, Stop::Finished},
        // A call, its command and its return; then a command that fails.
        {": S FORWARD 1 ; S S ADD X 1", 3, {3, 6, 6}, Stop::Failed},
        {"ASSIGN V 5 DIV V 0", 10, {1}, Stop::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + ", " + std::to_string(c.steps) + " steps at a time");
        TracedRun traced(c.program);
        std::vector<uint64_t> counts;
        Stop stop = Stop::StepsSpent;
        while (stop != Stop::Finished && stop != Stop::Failed) {
            stop = resume(*traced.run, c.steps);
            counts.push_back(traced.run->steps_taken);
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(stop, c.last);
    }
}

TEST(Resume, TwoRunsInterleavedEachWriteTheirOwnTrace) {
    for (std::size_t a = 0; a < std::size(Programs); ++a) {
        for (std::size_t b = 0; b < std::size(Programs); ++b) {
            if (a == b) continue;
            TracedRun alone_a(Programs[a]);
            alone_a.finish(AllSteps);
            TracedRun alone_b(Programs[b]);
            alone_b.finish(AllSteps);

            TracedRun first(Programs[a]);
            TracedRun second(Programs[b]);
            bool first_done = false;
            bool second_done = false;
            while (!first_done || !second_done) {
                if (!first_done) {
                    const Stop stop = resume(*first.run, 1);
                    first_done = stop == Stop::Finished || stop == Stop::Failed;
                }
                if (!second_done) {
                    const Stop stop = resume(*second.run, 1);
                    second_done = stop == Stop::Finished || stop == Stop::Failed;
                }
            }
            first.output.flush();
            second.output.flush();
            EXPECT_EQ(first.sink.text, alone_a.sink.text) << Programs[a] << " beside " << Programs[b];
            EXPECT_EQ(second.sink.text, alone_b.sink.text) << Programs[b] << " beside " << Programs[a];
        }
    }
}

}  // namespace
