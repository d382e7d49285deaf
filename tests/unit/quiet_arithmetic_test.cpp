// The executor works ASSIGN, ADD, SUB, MUL, DIV and MOD out itself where the
// output takes none of their events, and leaves them to their handlers where
// it does: a run goes the same either way. Each program here runs with an
// output that takes every kind and with one that takes only drawing, and
// ends with the same variables, steps, reading, last command and ending;
// and a run whose output changes between the two at every step goes as one
// that never changes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/run_sequence.h"

using namespace kospel;

namespace {

// An output that takes the kinds given, and counts what it takes.
class Counting final : public Output {
public:
    explicit Counting(uint64_t kinds) { take_only(kinds); }
    void take(const Event&) override { ++taken; }
    int taken = 0;
};

constexpr uint64_t Drawing = kind_bit(EventKind::Forward) | kind_bit(EventKind::Turn);

// Everything of a run that the arithmetic's two ways could leave apart.
struct Outcome {
    std::vector<Value> variables;
    uint64_t steps_taken;
    int16_t position, token_start, action_start, command_index;
    int status;
    std::string message;
    int16_t where_start, where_end;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome_of(Run& run) {
    const RunEnd end = end_run(run);
    return Outcome{std::vector<Value>(run.values, run.values + run.variable_count),
                   run.steps_taken,
                   run.reading.position,
                   run.reading.token_start,
                   run.reading.action_start,
                   run.command_index,
                   end.status,
                   end.message != nullptr ? end.message : "",
                   end.where.start,
                   end.where.end};
}

void start(Run& run, const std::string& text) {
    RunOptions options;
    options.fixed_seed = true;
    start_run(run, memory_source(reinterpret_cast<const unsigned char*>(text.data()), text.size()), options);
}

Outcome run_with(uint64_t kinds, const std::string& text, uint64_t steps_at_a_time) {
    Counting output(kinds);
    auto run = make_run(output);
    start(*run, text);
    while (!run->ended) resume(*run, steps_at_a_time);
    return outcome_of(*run);
}

// Wrapping at both ends, negative quotients and remainders, -32768 / -1,
// a variable as the operand, division by zero in a loop's later turn, a
// token too few for MOD's operand, and each operation right before the text
// ends, a loop's brace and a call.
const char* const Programs[] = {
    "ASSIGN A 32767 ADD A 1 ASSIGN B -32768 SUB B 1 ASSIGN C 300 MUL C 300 ASSIGN D -7 DIV D 2 ASSIGN E -7 MOD E 3",
    "ASSIGN A -32768 DIV A -1 ASSIGN B -32768 MOD B -1 ASSIGN C 5 MUL C C ADD C C SUB C 1 FORWARD C",
    "ASSIGN K 0 ASSIGN S 0 { K < 1000 ? ADD K 1 ASSIGN T K MUL T 3 ADD S T MOD S 1000 } TURN S",
    "ASSIGN K 3 ASSIGN S 100 { K > -2 ? SUB K 1 ASSIGN Q S DIV Q K FORWARD Q }",
    "ASSIGN K 5 { K > 0 ? SUB K 1 ASSIGN M 7 MOD M K }",
    ": F ADD N 2 MUL N 3 ; ASSIGN N 1 F F F ( N > 20 ? SUB N 20 ! ADD N 20 ) TURN N ADD N",
    "ASSIGN K 0 { K < 2 ? ADD K 1 } ( K < ",
    ": F ASSIGN N 3 MUL N N ; F F ( N < ",
    ": F ADD N 1 ; ASSIGN N 0 F F MOD N",
};

TEST(QuietArithmetic, ARunGoesTheSameWhetherItsOutputTakesTheEventsOrNot) {
    for (const char* program : Programs) {
        for (const uint64_t steps : {uint64_t{1}, uint64_t{3}, AllSteps}) {
            SCOPED_TRACE(std::string(program) + ", " + std::to_string(steps) + " steps at a time");
            const Outcome handled = run_with(EveryKind, program, steps);
            const Outcome quiet = run_with(Drawing, program, steps);
            EXPECT_EQ(quiet, handled);
        }
    }
}

TEST(QuietArithmetic, AnOutputChangedAtEveryStepLeavesTheRunAsItWas) {
    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        Counting every(EveryKind);
        Counting drawing(Drawing);
        auto run = make_run(every);
        start(*run, program);
        for (bool quiet = false; !run->ended; quiet = !quiet) {
            set_output(*run, quiet ? static_cast<Output&>(drawing) : every);
            resume(*run, 1);
        }
        EXPECT_EQ(outcome_of(*run), run_with(EveryKind, program, 1));
        // The handlers' way was taken at the steps of the output of every
        // kind.
        EXPECT_GT(every.taken, 0);
    }
}

}  // namespace
