// One loaded program, many runs: a run started from another run's program
// writes the trace, ends with the message at the place, and stops at the
// budget's token, exactly as a run that loads the text itself; runs of one
// program keep their own decoded steps, so runs that create their variables
// in other orders never read each other's entries, side by side or in
// threads; and loading over a program somebody else holds leaves theirs.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frame/run_sequence.h"
#include "trace/string_sink.h"
#include "trace/trace_output.h"

using namespace kospel;

namespace {

Source source_of(const std::string& text) {
    return memory_source(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

RunOptions options_of(uint16_t seed, uint64_t budget = 0) {
    RunOptions options;
    options.fixed_seed = true;
    options.seed = seed;
    options.token_budget = budget;
    return options;
}

// A run with its trace, and how it ended.
struct Traced {
    StringSink sink;
    TraceOutput output{sink, Delivery::Buffered};
    std::unique_ptr<Run> run = make_run(output);

    // Runs to the end (every WAIT answered) and tells the trace, the status,
    // the message and its place.
    std::string finish() {
        run_to_step(*run, AllSteps);
        output.flush();
        const RunEnd end = end_run(*run);
        return sink.text + "|status " + std::to_string(end.status) + "|" + (end.message ? end.message : "") + "|at " +
               std::to_string(end.where.start) + "-" + std::to_string(end.where.end);
    }
};

std::string loaded_alone(const std::string& text, const RunOptions& options) {
    Traced traced;
    start_run(*traced.run, source_of(text), options);
    return traced.finish();
}

// Every way a start can end: a run that goes on, errors of the load, errors
// of the prescan (fixed texts and texts quoting a name), an error of the run,
// and RAND, whose seed a shared start must take as its own.
const char* const Programs[] = {
    ": SQ ASSIGN I 0 { I < 4 ? FORWARD 20 TURN 90 ADD I 1 } ; FG 14 SQ TURN 45 SQ WAIT CIRCLE 3",
    "FORWARD 10 [ never closed",
    "FORWARD 10 [ a [ nested ] comment ]",
    ": A FORWARD 1 ; : A TURN 2 ; A",
    ": LONGNAME FORWARD 1 TURN 3",
    ": B FORWARD 1 ;",
    ": B ; ",
    "",
    "ASSIGN A 1 DIV A 0",
    "FORWARD ABCDEFGHIJKLMNOPQ",
    ": R RAND X 10 ( X > 4 ? ; ! ADD N 1 ) ; ASSIGN X 0 ASSIGN N 0 R R R R GETX X GETY X GETANG X",
};

TEST(SharedProgram, ARunOfAnotherRunsProgramGoesAsARunThatLoadsTheText) {
    for (const char* text : Programs) {
        for (const uint16_t seed : {uint16_t{1}, uint16_t{2}, uint16_t{99}}) {
            SCOPED_TRACE(std::string(text) + ", seed " + std::to_string(seed));
            Traced first;
            start_run(*first.run, source_of(text), options_of(seed));
            Traced second;
            start_run(*second.run, program_of(*first.run), options_of(seed));
            const std::string alone = loaded_alone(text, options_of(seed));
            EXPECT_EQ(second.finish(), alone);
            EXPECT_EQ(first.finish(), alone);
        }
    }
}

TEST(SharedProgram, AFileThatCannotBeReadFailsEveryRunOfItsProgramAlike) {
    const std::string missing = "/nonexistent/folder/of/kospel/program.kos";
    Traced first;
    start_run(*first.run, file_source(missing.c_str()), options_of(1));
    Traced second;
    start_run(*second.run, program_of(*first.run), options_of(1));
    const std::string expected = first.finish();
    EXPECT_NE(expected.find(missing), std::string::npos) << expected;
    EXPECT_EQ(second.finish(), expected);
}

// The prescan's reads come out of each run's budget: every budget from one
// token on stops a shared start at the token a loading start stops at.
TEST(SharedProgram, TheTokenBudgetPaysForThePrescanInEveryRun) {
    const std::string text = ": A FORWARD 1 TURN 2 ; : B A A ; B B FORWARD 3";
    Traced loader;
    start_run(*loader.run, source_of(text), options_of(5));
    for (uint64_t budget = 1; budget <= 24; ++budget) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        Traced shared;
        start_run(*shared.run, program_of(*loader.run), options_of(5, budget));
        EXPECT_EQ(shared.finish(), loaded_alone(text, options_of(5, budget)));
    }
}

// RAND decides which variable each seed creates first, so the entries a
// step decodes differ from run to run of the one program.
const char* const OrderOfVariables =
    "ASSIGN K 0 ASSIGN X 0 { K < 6 ? RAND X 2 ( X = 0 ? ASSIGN A 3 ASSIGN B 7 ! ASSIGN B 5 ASSIGN A 9 ) "
    "FORWARD A TURN B ADD K 1 }";

TEST(SharedProgram, RunsOfOneProgramInterleavedKeepTheirOwnSteps) {
    Traced loader;
    start_run(*loader.run, source_of(OrderOfVariables), options_of(1));
    std::vector<std::string> alone;
    std::vector<std::unique_ptr<Traced>> runs;
    for (uint16_t seed = 1; seed <= 6; ++seed) {
        alone.push_back(loaded_alone(OrderOfVariables, options_of(seed)));
        runs.push_back(std::make_unique<Traced>());
        start_run(*runs.back()->run, program_of(*loader.run), options_of(seed));
    }
    // Not all seeds take the same first branch, or the test shows nothing.
    ASSERT_NE(std::find_if(alone.begin(), alone.end(), [&](const std::string& s) { return s != alone[0]; }),
              alone.end());
    // A step at a time each, in turn.
    for (bool going = true; going;) {
        going = false;
        for (auto& traced : runs) {
            if (traced->run->ended) continue;
            resume(*traced->run, 1);
            going = true;
        }
    }
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i]->finish(), alone[i]) << "seed " << i + 1;
}

TEST(SharedProgram, RunsOfOneProgramInThreadsWriteTheirOwnTraces) {
    Traced loader;
    start_run(*loader.run, source_of(OrderOfVariables), options_of(1));
    const std::shared_ptr<const LoadedProgram> program = program_of(*loader.run);
    constexpr int Threads = 4;
    std::vector<std::string> traces(Threads);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                Traced traced;
                start_run(*traced.run, program, options_of(static_cast<uint16_t>(i + 1)));
                traces[static_cast<std::size_t>(i)] = traced.finish();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < Threads; ++i)
        EXPECT_EQ(traces[static_cast<std::size_t>(i)],
                  loaded_alone(OrderOfVariables, options_of(static_cast<uint16_t>(i + 1))));
}

TEST(SharedProgram, LoadingAgainLeavesAProgramSomebodyElseHolds) {
    const std::string first_text = "FORWARD 10 TURN 90 FORWARD 20";
    Traced owner;
    start_run(*owner.run, source_of(first_text), options_of(3));
    const std::shared_ptr<const LoadedProgram> kept = program_of(*owner.run);
    // The owner loads another text; the program kept is still the first.
    owner.output.flush();
    owner.sink.text.clear();
    start_run(*owner.run, source_of("CIRCLE 5"), options_of(3));
    EXPECT_NE(program_of(*owner.run).get(), kept.get());
    Traced other;
    start_run(*other.run, kept, options_of(3));
    EXPECT_EQ(other.finish(), loaded_alone(first_text, options_of(3)));
    EXPECT_EQ(owner.finish(), loaded_alone("CIRCLE 5", options_of(3)));
    // Nobody holds the owner's program now but the owner: it is loaded over
    // in place.
    const LoadedProgram* before = program_of(*owner.run).get();
    owner.sink.text.clear();
    start_run(*owner.run, source_of(first_text), options_of(3));
    EXPECT_EQ(program_of(*owner.run).get(), before);
    EXPECT_EQ(owner.finish(), loaded_alone(first_text, options_of(3)));
}

}  // namespace
