// Private to the core: the language's actions once their tokens are read,
// shared by the executor's two ways of running a place of the text: from its
// decoded step (executor.cpp) or, the first time, by reading its tokens one
// by one and decoding the step as it goes (read_action.cpp).
#pragma once

#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/run.h"

namespace kospel {

// What the executor does after an action.
enum class Flow { Go, Finished, Waiting };

// A command whose operands are read: its handler on their values now.
inline void run_command(Run& run, const CommandStep& command) { command.handler(run, command.operands); }

// A subroutine's name has been read: its body runs next.
inline void run_call(Run& run, int entry) {
    if (run.call_depth == MaxCallDepth) fatal_error(run, Messages::NestedTooDeeply);
    run.CallStack[run.call_depth] = run.reading.position;
    const SubroutineEntry& subroutine = run.program->SubroutineTable[entry];
    emit(run, SubroutineStartedEvent{.subroutine = subroutine.name});
    run.reading.position = subroutine.start;
    ++run.call_depth;
}

// A ';' has been read: back behind the call.
inline void run_return(Run& run) {
    if (run.call_depth == 0) fatal_error(run, Messages::SemicolonOutside);
    emit(run, SubroutineEndedEvent{});
    --run.call_depth;
    run.reading.position = run.CallStack[run.call_depth];
}

// A '{' has been read: its condition comes next.
inline void start_loop_header(Run& run) {
    emit(run, LoopHeaderEvent{});
    ++run.loop_count;
}

// A '}' has been read: the search for its header comes next.
inline void end_loop_body(Run& run) {
    if (run.loop_count == 0) fatal_error(run, Messages::MismatchedClosingBrace);
    emit(run, LoopBodyEndedEvent{});
}

// The action read from run.reading.position, run the first time (or where
// the token budget cannot pay for its step): its tokens read one by one, its
// step decoded into the table as they are.
Flow read_action(Run& run);

// A condition of the step has been read, from its tokens or its step, and
// does or does not hold: the pass to where the run goes on, which the step
// has not decoded yet, or which the token budget cannot pay for, read token
// by token and decoded. The reading is the condition's.
void read_branch(Run& run, Step& step, bool holds);

}  // namespace kospel
