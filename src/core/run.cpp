// Making a run, loading its text, and the places its events carry.
#include "core/run.h"

#include <algorithm>
#include <cstring>

#include "core/name_tables.h"

namespace kospel {

Run::Run(Output& run_output, const CommandEntry* command_rows) : commands(command_rows) {
    set_output(*this, run_output);
    index_commands(*this);
    reset_run(*this);
}

void reset_run(Run& run) {
    run.reading = Reading{0, 0, 0};
    run.command_index = 0;
    std::memset(run.TokenBuffer, 0, sizeof run.TokenBuffer);
    run.tokens_left = UINT64_MAX;
    run.variable_count = 0;
    run.subroutine_count = 0;
    run.call_depth = 0;
    run.loop_count = 0;
    run.turtle = StartTurtle;
    run.drawing_colour = 15;
    run.random_state = 0;
    std::memset(run.values, 0, NumberSlots * sizeof run.values[0]);
    run.steps_taken = 0;
    run.waiting = false;
    run.ended = false;
    run.last_stop = Stop::StepsSpent;
    run.error = RunError{nullptr, {0, 0}};
    run.MessageBuffer[0] = '\0';
    run.long_message.clear();
    // Nothing is known of the headings' sines, and there is no text yet.
    std::memset(run.degrees.known, 0, sizeof run.degrees.known);
    run.text.last_index = -1;
    run.text.origins_known = 0;
    run.text.SourceBuffer[0] = '\0';
    run.steps[0].kind = StepKind::Unknown;
}

void give_event(Run& run, Event& event) {
    if (run.output_places) {
        event.where = SourceSpan{run.reading.action_start, run.reading.position};
        event.turtle = run.turtle;
    }
    run.output->take(event);
}

void set_output(Run& run, Output& output) {
    run.output = &output;
    run.output_kinds = output.kinds();
    run.output_places = output.takes_places();
}

void fail_run(Run& run, const FatalError& error) {
    const bool output_place = error.where.start == OutputPlace.start && error.where.end == OutputPlace.end;
    run.error =
        RunError{error.message, output_place ? SourceSpan{run.reading.token_start, run.reading.position} : error.where};
    run.ended = true;
    run.last_stop = Stop::Failed;
}

void take_loaded_text(Run& run, int length) {
    run.text.SourceBuffer[length] = '\0';
    run.text.last_index = static_cast<int16_t>(length - 1);
    run.reading = Reading{0, 0, 0};
    forget_decoded_steps(run);
}

void forget_decoded_steps(Run& run) {
    // Reads start only at indices of the text and the one just behind it,
    // so only those steps need clearing: a short program does not touch the
    // whole table.
    const auto used = std::min(static_cast<std::size_t>(run.text.last_index + 2), SourceCapacity + 1);
    for (std::size_t i = 0; i < used; ++i) run.steps[i].kind = StepKind::Unknown;
}

}  // namespace kospel
