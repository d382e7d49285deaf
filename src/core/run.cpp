// Making a run, loading its text, and the places its events carry.
#include "core/run.h"

#include <algorithm>
#include <cstring>

#include "core/name_tables.h"

namespace kospel {

Run::Run(Output& run_output, const CommandEntry* command_rows)
    : own_program(std::make_shared<LoadedProgram>()), commands(command_rows) {
    set_output(*this, run_output);
    index_commands(*this);
    reset_run(*this);
    attach_program(*this, own_program);
}

void reset_run(Run& run) {
    static_cast<RunState&>(run) = RunState{};
    std::memset(run.values, 0, NumberSlots * sizeof run.values[0]);
    clear_ending(run);
    // Nothing is known of the headings' sines.
    std::memset(run.degrees.known, 0, sizeof run.degrees.known);
}

void clear_ending(Run& run) {
    run.ended = false;
    run.last_stop = Stop::StepsSpent;
    run.error = RunError{nullptr, {0, 0}};
    run.MessageBuffer[0] = '\0';
    run.long_message.clear();
}

void attach_program(Run& run, std::shared_ptr<const LoadedProgram> program) {
    run.program = program.get();
    run.held_program = std::move(program);
    forget_decoded_steps(run);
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

void forget_decoded_steps(Run& run) {
    // Reads start only at indices of the text and the one just behind it,
    // so only those steps need clearing: a short program does not touch the
    // whole table.
    const auto used = std::min(static_cast<std::size_t>(loaded(run).last_index + 2), SourceCapacity + 1);
    for (std::size_t i = 0; i < used; ++i) run.steps[i].kind = StepKind::Unknown;
}

}  // namespace kospel
