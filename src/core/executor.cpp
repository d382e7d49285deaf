// The executor: runs the program step after step from the table of decoded
// steps, reading an action's tokens only the first time it runs from a place
// (read_action.cpp), and stops where its driver asked, at a WAIT, at the end
// or on an error.
#include <cstdint>
#include <iterator>

#include "core/actions.h"
#include "core/arithmetic.h"
#include "core/operands.h"

namespace kospel {

namespace {

// A count of the token budget at least this large is no budget at all: no
// run reads so many tokens, so none is counted.
constexpr uint64_t Unbudgeted = uint64_t{1} << 62;

// Whether a token budget can pay for a step's reads, and if so pays; when it
// cannot, the action is read token by token, to stop at the very token.
// A run without a token budget pays nothing: no run reads that many tokens.
template <bool Budgeted>
inline bool pay(uint64_t& tokens, unsigned cost) {
    if constexpr (!Budgeted) return true;
    if (tokens <= cost) return false;
    tokens -= cost;
    return true;
}

// A condition's branch that its step does not know, or that the budget
// cannot pay for, read token by token from behind the condition, with the
// run's own budget. Kept out of the steps' loop.
[[gnu::noinline]] void read_branch_behind(Run& run, Step& step, bool holds) {
    run.reading = step.condition.after_second;
    read_branch(run, step, holds);
}

// The branch a condition's step takes once its condition and the reads
// before it are paid for: true with the reading where it leads, when the step
// knows the branch and the budget can pay for it; false for the branch to be
// read token by token.
template <bool Budgeted>
inline bool take_branch(Run& run, const Step& step, bool holds, uint64_t& tokens, int& position) {
    const ConditionStep& condition = step.condition;
    const Branch& branch = holds ? condition.then_branch : condition.else_branch;
    if ((condition.known & (holds ? ThenKnown : ElseKnown)) == 0 || !pay<Budgeted>(tokens, branch.tokens)) return false;
    run.reading = branch.after;
    position = branch.after.position;
    return true;
}

// Runs steps until the steps given are taken or the run stops. The position
// the next step is read from and the token budget are kept here while steps
// run from the table, and the reading is given back to the run before
// anything may look at it: before every handler, event and branch read token
// by token. An error leaves the run's budget as it was, which nothing reads
// after an error.
//
// Each kind of step is a label, and each step ends by jumping straight to
// the label of the next one: every kind has a jump of its own, so the
// processor learns where each goes (after a loop's '}', its '{'; after an
// ADD, the MOD that follows it) instead of one shared jump that must guess
// among all of them. A step that its budget cannot pay for, or that nothing
// has decoded yet, is read token by token (read_action).
template <bool Budgeted>
[[gnu::noinline]] Flow run_steps(Run& run, const uint64_t given) {
    uint64_t steps = given;
    int position = run.reading.position;
    uint64_t tokens = run.tokens_left;
    Flow flow = Flow::Go;
    Step* const table = run.steps;
    Step* step = table + position;
    // In the order of StepKind.
    static const void* const labels[] = {&&unknown,
                                         &&end,
                                         &&command,
                                         &&wait,
                                         &&call,
                                         &&return_,
                                         &&conditional,
                                         &&close,
                                         &&else_,
                                         &&loop_header,
                                         &&loop_end,
#define KOSPEL_ARITHMETIC_LABEL(operation, event, divides) &&operation##_command,
                                         KOSPEL_ARITHMETIC(KOSPEL_ARITHMETIC_LABEL)
#undef KOSPEL_ARITHMETIC_LABEL
    };
    static_assert(std::size(labels) == static_cast<std::size_t>(command_step_kind(Arithmetic::Mod)) + 1,
                  "a label for each kind");
    // The steps left are counted here too: a failing step is not taken, the
    // ones before it are.
    try {
        if (steps == 0) goto stopped;
        goto* labels[static_cast<std::size_t>(step->kind)];

// The step done: on to the next, unless the steps given are all taken.
#define KOSPEL_NEXT_STEP()                                  \
    do {                                                    \
        if (--steps == 0) goto stopped;                     \
        step = table + position;                            \
        goto* labels[static_cast<std::size_t>(step->kind)]; \
    } while (false)

    command:
        if (!pay<Budgeted>(tokens, step->command.tokens)) goto unknown;
        run.reading = step->reading;
        // No handler reads command_index; an error's message may.
        run.command_index = step->command.row;
        run_command(run, step->command);
        position = step->reading.position;
        KOSPEL_NEXT_STEP();

// An operation of core/arithmetic.h worked out here: the reading and
// command_index left as its handler's run would leave them, and no event,
// since the output takes none of its kind. Where the output does, or a
// divisor is 0 (the handler's error), the step is run as any command.
#define KOSPEL_ARITHMETIC_CODE(operation, event, divides)                       \
    operation##_command : {                                                     \
        if ((run.output_kinds & kind_bit(EventKind::event)) != 0) goto command; \
        const Value operand = run.values[step->command.operands.slots[0]];      \
        if (divides && operand == 0) goto command;                              \
        if (!pay<Budgeted>(tokens, step->command.tokens)) goto unknown;         \
        run.reading = step->reading;                                            \
        run.command_index = step->command.row;                                  \
        Value& variable = run.values[step->command.operands.variable];          \
        variable = arithmetic_result(Arithmetic::operation, variable, operand); \
        position = step->reading.position;                                      \
        KOSPEL_NEXT_STEP();                                                     \
    }
        KOSPEL_ARITHMETIC(KOSPEL_ARITHMETIC_CODE)
#undef KOSPEL_ARITHMETIC_CODE

    loop_end:
        if (!pay<Budgeted>(tokens, 1)) goto unknown;
        run.reading = step->reading;
        end_loop_body(run);
        position = step->header;
        KOSPEL_NEXT_STEP();

    loop_header:
        // The brace and the condition's three tokens.
        if (!pay<Budgeted>(tokens, 4)) goto unknown;
        run.reading = step->reading;
        start_loop_header(run);
        goto condition;

    conditional:
        if (!pay<Budgeted>(tokens, 4)) goto unknown;
    condition : {
        const ConditionStep& condition = step->condition;
        const bool holds = condition_holds(run, condition.slots[0], condition.slots[1], condition.holds);
        if (!take_branch<Budgeted>(run, *step, holds, tokens, position)) {
            run.tokens_left = tokens;
            read_branch_behind(run, *step, holds);
            tokens = run.tokens_left;
            position = run.reading.position;
        }
        KOSPEL_NEXT_STEP();
    }

    call:
        if (!pay<Budgeted>(tokens, 1)) goto unknown;
        run.reading = step->reading;
        run.command_index = static_cast<int16_t>(run.command_count);
        run_call(run, step->subroutine);
        position = run.reading.position;
        KOSPEL_NEXT_STEP();

    return_:
        if (!pay<Budgeted>(tokens, 1)) goto unknown;
        run.reading = step->reading;
        run_return(run);
        position = run.reading.position;
        KOSPEL_NEXT_STEP();

    close:
        if (!pay<Budgeted>(tokens, 1)) goto unknown;
        run.reading = step->reading;
        position = step->reading.position;
        KOSPEL_NEXT_STEP();

    else_:
        if (!pay<Budgeted>(tokens, 1U + step->pass.tokens)) goto unknown;
        run.reading = step->pass.after;
        position = step->pass.after.position;
        KOSPEL_NEXT_STEP();

    wait:
        if (!pay<Budgeted>(tokens, step->command.tokens)) goto unknown;
        run.reading = step->reading;
        run.command_index = step->command.row;
        run_command(run, step->command);
        position = step->reading.position;
        flow = Flow::Waiting;
        goto stopped;

    end:
        // As the read that found no token leaves it.
        position = loaded(run).last_index + 1;
        flow = Flow::Finished;
        goto stopped;

    unknown:
        run.reading.position = static_cast<int16_t>(position);
        run.tokens_left = tokens;
        flow = read_action(run);
        tokens = run.tokens_left;
        position = run.reading.position;
        if (flow != Flow::Go) goto stopped;
        KOSPEL_NEXT_STEP();

#undef KOSPEL_NEXT_STEP
    stopped:;
    } catch (const FatalError&) {
        run.steps_taken += given - steps;
        throw;
    }
    // A WAIT's step is done when the run stops at it; the text running out
    // is no step.
    if (flow == Flow::Waiting) --steps;
    run.steps_taken += given - steps;
    run.reading.position = static_cast<int16_t>(position);
    run.tokens_left = tokens;
    return flow;
}

}  // namespace

Stop resume(Run& run, uint64_t steps) {
    if (run.ended) return run.last_stop;
    if (steps == 0) return run.last_stop = Stop::StepsSpent;
    Stop stop = Stop::StepsSpent;
    try {
        // The end of a WAIT is the step that takes its answer.
        if (run.waiting) {
            run.waiting = false;
            emit(run, WaitEndedEvent{});
            ++run.steps_taken;
            --steps;
        }
        const Flow flow = run.tokens_left >= Unbudgeted ? run_steps<false>(run, steps) : run_steps<true>(run, steps);
        switch (flow) {
        case Flow::Go: stop = Stop::StepsSpent; break;
        case Flow::Finished: stop = Stop::Finished; break;
        case Flow::Waiting:
            run.waiting = true;
            stop = Stop::Waiting;
            break;
        }
    } catch (const FatalError& error) {
        fail_run(run, error);
        return Stop::Failed;
    }
    run.ended = stop == Stop::Finished;
    run.last_stop = stop;
    return stop;
}

void run_to_step(Run& run, uint64_t step) {
    while (run.steps_taken < step && !run.ended) resume(run, step - run.steps_taken);
}

void set_token_budget(Run& run, uint64_t tokens) {
    run.tokens_left = tokens == 0 || tokens >= Unbudgeted ? UINT64_MAX : tokens;
}

}  // namespace kospel
