// The executor: runs the program step after step from the table of decoded
// steps, reading an action's tokens only the first time it runs from a place
// (read_action.cpp), and stops where its driver asked, at a WAIT, at the end
// or on an error.
#include <cstdint>

#include "core/actions.h"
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

// The steps that are not part of a loop's turn, and the first run of a
// place, for run_steps: true to go on, false when the run stops with flow.
template <bool Budgeted>
bool run_other_step(Run& run, Step& step, int& position, uint64_t& tokens, Flow& flow) {
    switch (step.kind) {
    case StepKind::Call:
        if (!pay<Budgeted>(tokens, 1)) break;
        run.reading = step.reading;
        run.command_index = static_cast<int16_t>(run.command_count);
        run_call(run, step.subroutine);
        position = run.reading.position;
        return true;
    case StepKind::Return:
        if (!pay<Budgeted>(tokens, 1)) break;
        run.reading = step.reading;
        run_return(run);
        position = run.reading.position;
        return true;
    case StepKind::Close:
        if (!pay<Budgeted>(tokens, 1)) break;
        run.reading = step.reading;
        position = step.reading.position;
        return true;
    case StepKind::Else:
        if (!pay<Budgeted>(tokens, 1U + step.pass.tokens)) break;
        run.reading = step.pass.after;
        position = step.pass.after.position;
        return true;
    case StepKind::Wait:
        if (!pay<Budgeted>(tokens, step.command.tokens)) break;
        run.reading = step.reading;
        run.command_index = step.command.row;
        run_command(run, step.command);
        position = step.reading.position;
        flow = Flow::Waiting;
        return false;
    case StepKind::End:
        // As the read that found no token leaves it.
        position = loaded(run).last_index + 1;
        flow = Flow::Finished;
        return false;
    default: break;
    }
    run.reading.position = static_cast<int16_t>(position);
    run.tokens_left = tokens;
    flow = read_action(run);
    tokens = run.tokens_left;
    position = run.reading.position;
    return flow == Flow::Go;
}

// Runs steps until the steps given are taken or the run stops. The position
// the next step is read from and the token budget are kept here while steps
// run from the table, and the reading is given back to the run before
// anything may look at it: before every handler, event and branch read token
// by token. An error leaves the run's budget as it was, which nothing reads
// after an error.
//
// The kinds of step a loop's turn is made of are tested first, one by one:
// the processor predicts a chain of tests far better than one jump through a
// table when a loop's few steps come round again and again.
template <bool Budgeted>
[[gnu::noinline]] Flow run_steps(Run& run, const uint64_t given) {
    uint64_t steps = given;
    int position = run.reading.position;
    uint64_t tokens = run.tokens_left;
    Flow flow = Flow::Go;
    bool in_commands = false;  // in the commands' loop, which sets command_index late
    // The steps left are counted here too: a failing step is not taken, the
    // ones before it are.
    try {
        for (; steps != 0; --steps) {
            Step& step = run.steps[position];
            const StepKind kind = step.kind;
            if (kind == StepKind::Command) {
                if (pay<Budgeted>(tokens, step.command.tokens)) {
                    // Commands one after another, each read from where the one
                    // before left the reading.
                    const Step* command = &step;
                    in_commands = true;
                    // command_index is the row of the last command run, and
                    // no handler reads it: it is set once the commands stop
                    // (for a failing one, where the error is caught).
                    for (;;) {
                        run.reading = command->reading;
                        run_command(run, command->command);
                        position = command->reading.position;
                        const Step* next = &run.steps[position];
                        if (next->kind != StepKind::Command || steps == 1 ||
                            !pay<Budgeted>(tokens, next->command.tokens)) {
                            run.command_index = command->command.row;
                            in_commands = false;
                            break;
                        }
                        command = next;
                        --steps;
                    }
                    continue;
                }
            } else if (kind == StepKind::LoopEnd) {
                if (pay<Budgeted>(tokens, 1)) {
                    run.reading = step.reading;
                    end_loop_body(run);
                    position = step.header;
                    continue;
                }
            } else if (kind == StepKind::LoopHeader || kind == StepKind::Conditional) {
                // The brace and the condition's three tokens.
                if (pay<Budgeted>(tokens, 4)) {
                    if (kind == StepKind::LoopHeader) {
                        run.reading = step.reading;
                        start_loop_header(run);
                    }
                    const ConditionStep& condition = step.condition;
                    const bool holds = condition_holds(run, condition.slots[0], condition.slots[1], condition.holds);
                    if (!take_branch<Budgeted>(run, step, holds, tokens, position)) {
                        run.tokens_left = tokens;
                        read_branch_behind(run, step, holds);
                        tokens = run.tokens_left;
                        position = run.reading.position;
                    }
                    continue;
                }
            }
            if (!run_other_step<Budgeted>(run, step, position, tokens, flow)) break;
        }
    } catch (const FatalError&) {
        // A command that failed in the commands' loop stands at position.
        if (in_commands) run.command_index = run.steps[position].command.row;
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
