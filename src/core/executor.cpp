// The executor: runs the program step after step from the table of decoded
// steps, reading an action's tokens only the first time it runs from a place
// (read_action.cpp), and stops where its driver asked, at a WAIT, at the end
// or on an error.
#include <cstdint>

#include "core/actions.h"
#include "core/operands.h"

namespace kospel {

namespace {

// A condition's step, its condition and the reads before it paid for: the
// branch it takes, from the step when the step knows it and the budget can
// pay for its reads, otherwise read token by token.
void take_branch(Run& run, Step& step) {
    const ConditionStep& condition = step.condition;
    run.reading = condition.after_second;
    const bool holds = condition_holds(run, condition.slots[0], condition.slots[1], condition.holds);
    const Branch& branch = holds ? condition.then_branch : condition.else_branch;
    if ((condition.known & (holds ? ThenKnown : ElseKnown)) != 0 && run.tokens_left > branch.tokens) {
        run.tokens_left -= branch.tokens;
        run.reading = branch.after;
        return;
    }
    read_branch(run, step, holds);
}

// Whether the token budget can pay for a step's reads; when it cannot, the
// action is read token by token, to stop at the very token.
bool pay(Run& run, unsigned tokens) {
    if (run.tokens_left <= tokens) return false;
    run.tokens_left -= tokens;
    return true;
}

// Runs steps until the budget of steps is spent or the run stops.
Flow run_steps(Run& run, uint64_t& steps_left) {
    for (;; --steps_left) {
        if (steps_left == 0) return Flow::Go;
        Step& step = run.steps[run.reading.position];
        switch (step.kind) {
        case StepKind::Command:
            if (!pay(run, step.command.tokens)) break;
            run.reading = step.reading;
            run.command_index = step.command.row;
            run_command(run, step.command);
            continue;
        case StepKind::LoopEnd:
            if (!pay(run, 1)) break;
            run.reading = step.reading;
            end_loop_body(run);
            run.reading.position = step.header;
            continue;
        case StepKind::LoopHeader:
            // The brace and the condition's three tokens.
            if (!pay(run, 4)) break;
            run.reading = step.reading;
            start_loop_header(run);
            take_branch(run, step);
            continue;
        case StepKind::Conditional:
            if (!pay(run, 4)) break;
            take_branch(run, step);
            continue;
        case StepKind::Call:
            if (!pay(run, 1)) break;
            run.reading = step.reading;
            run.command_index = static_cast<int16_t>(run.command_count);
            run_call(run, step.subroutine);
            continue;
        case StepKind::Return:
            if (!pay(run, 1)) break;
            run.reading = step.reading;
            run_return(run);
            continue;
        case StepKind::Close:
            if (!pay(run, 1)) break;
            run.reading = step.reading;
            continue;
        case StepKind::Else:
            if (!pay(run, 1U + step.pass.tokens)) break;
            run.reading = step.pass.after;
            continue;
        case StepKind::Wait:
            if (!pay(run, step.command.tokens)) break;
            run.reading = step.reading;
            run.command_index = step.command.row;
            run_command(run, step.command);
            --steps_left;
            return Flow::Waiting;
        case StepKind::End:
            // As the read that found no token leaves it.
            run.reading.position = static_cast<int16_t>(run.text.last_index + 1);
            return Flow::Finished;
        case StepKind::Unknown: break;
        }
        const Flow flow = read_action(run);
        if (flow != Flow::Go) {
            --steps_left;
            return flow;
        }
    }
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
            --steps;
        }
        switch (run_steps(run, steps)) {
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

void set_token_budget(Run& run, uint64_t tokens) { run.tokens_left = tokens == 0 ? UINT64_MAX : tokens; }

}  // namespace kospel
