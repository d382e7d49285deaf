// An output that takes only some kinds of event is given exactly those, as an
// output that takes every kind would be given them: the same fields, places
// and turtles, in the same order, and the run ends the same way at the same
// place, whatever the token budget. Loops matter most here, since a loop's
// braces run from remembered steps that take a shorter way when nobody
// takes their events.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/output.h"
#include "frame/run_sequence.h"
#include "support/ran_text.h"

using namespace kospel;

namespace {

constexpr uint64_t bit(EventKind kind) { return uint64_t{1} << static_cast<unsigned>(kind); }

// One event as a line: its kind, fields, place and turtle.
std::string describe(const Event& event) {
    std::string line = EventNames[static_cast<int>(event.kind)];
    Value numbers[MaxEventNumbers];
    const int count = event_numbers(event, numbers);
    for (int i = 0; i < count; ++i) line += " " + std::to_string(numbers[i]);
    if (const char* name = event_name(event)) line += " '" + std::string(name) + "'";
    line += " at " + std::to_string(event.where.start) + "-" + std::to_string(event.where.end);
    line += " turtle " + std::to_string(event.turtle.x) + "," + std::to_string(event.turtle.y) + "," +
            std::to_string(event.turtle.heading) + "," + std::to_string(event.turtle.pen_down);
    return line;
}

class TakingOutput : public Output {
public:
    explicit TakingOutput(uint64_t kinds) : kinds_(kinds) {
        take_only(kinds);
        take_places(true);
    }

    void take(const Event& event) override {
        // Given only what it takes.
        EXPECT_NE(kinds_ & bit(event.kind), 0u) << describe(event);
        lines.push_back(describe(event));
        const LoadedView text = loaded_text(*run);
        if (event.where.start >= 0 && event.where.start <= event.where.end && event.where.end <= text.length)
            texts.emplace_back(text.text + event.where.start, text.text + event.where.end);
        else texts.emplace_back("(outside the text)");
    }
    void report_maths(MathsReport) override {}

    const Run* run = nullptr;  // the run it is told of, for the text its events cover
    std::vector<std::string> lines;
    std::vector<std::string> texts;

private:
    uint64_t kinds_;
};

struct Taken {
    std::vector<std::string> lines;
    std::vector<std::string> texts;  // the loaded text each event covers
    int status;
    std::string message;  // copied, since the next run may overwrite it
    SourceSpan where;
};

Taken take(const std::string& program, uint64_t kinds, uint64_t budget) {
    TakingOutput output(kinds);
    RunOptions options;
    options.token_budget = budget;
    options.fixed_seed = true;
    options.seed = 77;
    const auto run = make_run(output);
    output.run = run.get();
    start_run(*run, memory_source(reinterpret_cast<const unsigned char*>(program.data()), program.size()), options);
    const RunEnd end = run_to_end(*run);
    return Taken{output.lines, output.texts, end.status, end.message == nullptr ? "" : end.message, end.where};
}

// The lines of the kinds given, from a run that took every kind.
std::vector<std::string> only(const std::vector<std::string>& lines, uint64_t kinds) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        for (int kind = 0; kind < EventKindCount; ++kind) {
            const std::string name = EventNames[kind];
            if (line.compare(0, name.size() + 1, name + " ") == 0) {
                if ((kinds & (uint64_t{1} << kind)) != 0) kept.push_back(line);
                break;
            }
        }
    }
    return kept;
}

// Loops of every shape the executor knows, and loops that go wrong.
const char* const LoopPrograms[] = {
    // nested counting loops, the result drawn
    "ASSIGN S 0 ASSIGN I 0 { I < 4 ? ASSIGN J 0 { J < 5 ? ADD J 1 ADD S J MOD S 7 } ADD I 1 FORWARD S }",
    // a conditional inside a loop
    "ASSIGN I 0 { I < 6 ? ADD I 1 ( I > 3 ? FORWARD I ! TURN I ) }",
    // a subroutine called from a loop, and a loop inside a subroutine
    ": STEP FORWARD 2 TURN 10 ; ASSIGN I 0 { I < 5 ? STEP ADD I 1 }",
    ": L ASSIGN K 0 { K < 3 ? ADD K 1 FORWARD K } ; L TURN 5 L",
    // a loop whose condition is false at once, and one whose inner loop is at first
    "ASSIGN I 9 { I < 3 ? FORWARD 1 } FORWARD I",
    "ASSIGN I 0 { I < 3 ? ASSIGN J I { J < 2 ? ADD J 1 FORWARD J } ADD I 1 }",
    // both sides of the condition variables, the bound moving
    "ASSIGN I 0 ASSIGN N 5 { I < N ? ADD I 1 SUB N 1 FORWARD N }",
    // every comparison
    "ASSIGN I 0 { I <> 4 ? ADD I 1 } { I = 4 ? ADD I 1 } { I > 0 ? SUB I 2 FORWARD I } { -3 < I ? SUB I 1 }",
    // random draws in a loop
    "ASSIGN R 0 ASSIGN I 0 { I < 6 ? ADD I 1 RAND R 50 FORWARD R }",
    // braces inside tokens, and a closing brace with a tail
    "ASSIGN I 0 ASSIGN {J 5 { I < 2 ? ADD I 1 ASSIGN K} 6 }",
    "ASSIGN I 0 { I < 3 ? ADD I 1 }done FORWARD I",
    // a '}' with no loop, an unclosed loop, text ending inside a loop
    "FORWARD 1 }",
    "{ 1 = 2 ? FORWARD 1",
    "ASSIGN I 0 { I < 3 ? ADD I 1",
    "ASSIGN I 0 { I < 3 ? ADD I 1 {",
    // an error some turns in, and one after the loop quoting its last command
    "ASSIGN I 3 { I > -2 ? SUB I 1 ASSIGN Q 6 DIV Q I FORWARD Q }",
    "ASSIGN J 0 { J < 3 ? ADD J 1 } ( J <",
    "ASSIGN J 0 { J < 3 ? ADD J 1 } ADD J",
};

// Who takes what: nobody, the drawing, one brace's event or the other, all
// but the braces'.
const uint64_t TakingKinds[] = {
    0,
    bit(EventKind::Forward) | bit(EventKind::Turn) | bit(EventKind::Cls),
    bit(EventKind::LoopHeader),
    bit(EventKind::LoopBodyEnded),
    EveryKind & ~(bit(EventKind::LoopHeader) | bit(EventKind::LoopBodyEnded)),
};

TEST(TakenKinds, AnOutputIsGivenWhatItTakesAsIfItTookEverything) {
    for (const char* program : LoopPrograms) {
        // Unlimited first, then every budget until one is enough for the run.
        for (uint64_t budget = 0; budget < 2000; ++budget) {
            const Taken everything = take(program, EveryKind, budget);
            for (const uint64_t kinds : TakingKinds) {
                const Taken some = take(program, kinds, budget);
                const std::string label =
                    std::string(program) + " budget " + std::to_string(budget) + " kinds " + std::to_string(kinds);
                ASSERT_EQ(some.lines, only(everything.lines, kinds)) << label;
                ASSERT_EQ(some.status, everything.status) << label;
                ASSERT_EQ(some.message, everything.message) << label;
                ASSERT_EQ(some.where.start, everything.where.start) << label;
                ASSERT_EQ(some.where.end, everything.where.end) << label;
            }
            if (budget != 0 && everything.message != TokenBudgetMessage) break;
        }
    }
}

TEST(TakenKinds, EachBraceEventCoversItsBrace) {
    // However often a loop turns, its braces' events stand for their tokens.
    for (const char* program : LoopPrograms) {
        for (const uint64_t kinds : {EveryKind, bit(EventKind::LoopHeader), bit(EventKind::LoopBodyEnded)}) {
            const Taken given = take(program, kinds, 0);
            for (std::size_t i = 0; i < given.lines.size(); ++i) {
                const std::string& text = given.texts[i];
                const std::string label = std::string(program) + ": " + given.lines[i];
                if (given.lines[i].rfind("LoopHeader ", 0) == 0) {
                    ASSERT_FALSE(text.empty()) << label;
                    EXPECT_EQ(text[0], '{') << label;
                    EXPECT_EQ(text.find(' '), std::string::npos) << label;
                } else if (given.lines[i].rfind("LoopBodyEnded ", 0) == 0) {
                    ASSERT_FALSE(text.empty()) << label;
                    EXPECT_EQ(text[0], '}') << label;
                    EXPECT_EQ(text.find(' '), std::string::npos) << label;
                }
            }
        }
    }
}

TEST(TakenKinds, LoopsRunToTheirEndWithNothingTaken) {
    // The counting loop's result, shown by the one event taken after it.
    const Taken given =
        take("ASSIGN S 0 ASSIGN I 0 { I < 30 ? ASSIGN J 0 { J < 30 ? ADD J 1 ADD S J MOD S 997 } ADD I 1 } FORWARD S",
             bit(EventKind::Forward), 0);
    int s = 0;
    for (int i = 0; i < 30; ++i)
        for (int j = 1; j <= 30; ++j) s = (s + j) % 997;
    ASSERT_EQ(given.lines.size(), 1u);
    EXPECT_EQ(given.lines[0].rfind("Forward " + std::to_string(s) + " ", 0), 0u) << given.lines[0];
    EXPECT_EQ(given.status, 0);
}

}  // namespace
