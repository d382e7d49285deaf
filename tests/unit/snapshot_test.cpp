// A snapshot put back into a run makes it go on exactly as the run it was
// taken from went on: the same trace to the end, the same ending at the same
// place, the same count of steps. So it does when it goes back into the very
// run it came from after that run has gone further or ended (whose decoded
// steps were made later than the snapshot), and when it goes into another run
// of the same text whose own history, with another seed, made its variables
// in another order.
#include "core/snapshot.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/run_sequence.h"
#include "trace/string_sink.h"
#include "trace/trace_output.h"

using namespace kospel;

namespace {

// A program's run with its trace, started with a seed for RAND.
struct TracedRun {
    TracedRun(const std::string& text, uint16_t seed) : program(text) {
        RunOptions options;
        options.fixed_seed = true;
        options.seed = seed;
        start_run(*run, memory_source(reinterpret_cast<const unsigned char*>(program.data()), program.size()), options);
        output.flush();
    }
    // Resumes until the run ends, every WAIT answered at once; the trace
    // delivered.
    Stop to_end() {
        Stop stop = Stop::StepsSpent;
        while (stop != Stop::Finished && stop != Stop::Failed) stop = resume(*run, AllSteps);
        output.flush();
        return stop;
    }
    std::string message() const { return run->error.message != nullptr ? run->error.message : ""; }

    std::string program;
    StringSink sink;
    TraceOutput output{sink, Delivery::Buffered};
    std::unique_ptr<Run> run = make_run(output);
};

// How a run went on from some moment: its trace from then, and its ending.
struct Ending {
    std::string trace;
    Stop stop;
    std::string message;
    int16_t where_start, where_end;
    uint64_t steps;
};

Ending go_on(TracedRun& traced) {
    traced.output.flush();
    const std::size_t before = traced.sink.text.size();
    const Stop stop = traced.to_end();
    return Ending{traced.sink.text.substr(before),
                  stop,
                  traced.message(),
                  traced.run->error.where.start,
                  traced.run->error.where.end,
                  traced.run->steps_taken};
}

void expect_same(const Ending& actual, const Ending& expected) {
    EXPECT_EQ(actual.trace, expected.trace);
    EXPECT_EQ(actual.stop, expected.stop);
    EXPECT_EQ(actual.message, expected.message);
    EXPECT_EQ(actual.where_start, expected.where_start);
    EXPECT_EQ(actual.where_end, expected.where_end);
    EXPECT_EQ(actual.steps, expected.steps);
}

// Programs with RAND, calls and loops, WAITs, a variable created late (by a
// step that later runs decoded), and errors after some steps.
const char* const Programs[] = {
    ": SQ ASSIGN I 0 { I < 4 ? FORWARD 20 TURN 90 ADD I 1 } ; FG 14 SQ ASSIGN R 0 RAND R 90 TURN R SQ GETANG R",
    "ASSIGN A 0 ASSIGN R 0 { A < 6 ? ADD A 1 ( A > 2 ? ASSIGN LATE A RAND R 50 CIRCLE R ! WAIT ) } ASSIGN AFTER LATE",
    ": DEEP ( D < 12 ? ADD D 1 DEEP ) ; ASSIGN D 0 DEEP",
    "ASSIGN Q 3 { Q > -2 ? SUB Q 1 ASSIGN D 6 DIV D Q FORWARD D PENUP }",
    "ASSIGN J 0 { J < 3 ? ADD J 1 WAIT } ( J <",
};

TEST(Snapshot, ARunPutBackGoesOnAsTheOriginalDidFromEveryStep) {
    for (const char* program : Programs) {
        // The original, a step at a time: a snapshot after every step, and
        // how it went on from each.
        TracedRun original(program, 7);
        std::vector<RunSnapshot> snapshots;
        std::vector<std::size_t> trace_at;
        while (!original.run->ended) {
            snapshots.emplace_back();
            take_snapshot(*original.run, snapshots.back());
            original.output.flush();
            trace_at.push_back(original.sink.text.size());
            resume(*original.run, 1);
        }
        original.output.flush();
        const std::string whole = original.sink.text;
        const Ending last{"",
                          original.run->last_stop,
                          original.message(),
                          original.run->error.where.start,
                          original.run->error.where.end,
                          original.run->steps_taken};
        ASSERT_GT(snapshots.size(), 5U) << program;

        for (std::size_t k = 0; k < snapshots.size(); ++k) {
            SCOPED_TRACE(std::string(program) + ", put back after step " + std::to_string(k));
            Ending expected = last;
            expected.trace = whole.substr(trace_at[k]);
            EXPECT_EQ(snapshots[k].steps_taken, k);
            // Into the run it came from, which has ended since.
            restore_snapshot(*original.run, snapshots[k]);
            EXPECT_FALSE(original.run->ended);
            expect_same(go_on(original), expected);
            // Into another run of the same text, started with another seed.
            TracedRun other(program, 12345);
            restore_snapshot(*other.run, snapshots[k]);
            expect_same(go_on(other), expected);
        }
    }
}

TEST(Snapshot, ARunWhoseVariablesCameInAnotherOrderGoesOnAsTheSnapshotsRun) {
    // The seed decides which of A and B is made first; the loop then runs
    // decoded steps that name them by their entries.
    const std::string program =
        "ASSIGN X 0 RAND X 2 ( X = 0 ? ASSIGN A 1 ASSIGN B 2 ! ASSIGN B 2 ASSIGN A 1 ) "
        "ASSIGN I 0 { I < 5 ? ADD A 10 ADD B 100 ADD I 1 }";
    uint16_t a_first = 0;
    uint16_t b_first = 0;
    for (uint16_t seed = 1; seed < 100 && (a_first == 0 || b_first == 0); ++seed) {
        TracedRun probe(program, seed);
        probe.to_end();
        (std::string(variable_name(*probe.run, 1)) == "A" ? a_first : b_first) = seed;
    }
    ASSERT_NE(a_first, 0);
    ASSERT_NE(b_first, 0);
    for (const auto& [from, into] : {std::pair{a_first, b_first}, std::pair{b_first, a_first}}) {
        TracedRun original(program, from);
        resume(*original.run, 12);  // into the loop's second turn
        RunSnapshot snapshot;
        take_snapshot(*original.run, snapshot);
        const Ending expected = go_on(original);

        TracedRun other(program, into);
        other.to_end();
        restore_snapshot(*other.run, snapshot);
        expect_same(go_on(other), expected);
    }
}

}  // namespace
