// Starting and ending runs, with the catches of the errors raised outside
// resume(): while the text is loaded and prescanned, and while the output
// finishes.
#include "frame/run_sequence.h"

#include "commands/command_table.h"
#include "core/fatal_error.h"
#include "core/prescan.h"
#include "platform/clock.h"
#include "platform/standard_error.h"

namespace kospel {

namespace {

// Delivers what the output still holds after a run that has ended otherwise
// than normally: its own end is the one to report, not a failure to deliver.
void flush_quietly(Output& output) {
    try {
        output.flush();
    } catch (const FatalError&) {}
}

RunEnd failed_end(Run& run) {
    run.output->close_display();
    flush_quietly(*run.output);
    return RunEnd{1, run.error.message, run.error.where};
}

}  // namespace

std::unique_ptr<Run> make_run(Output& output) { return std::make_unique<Run>(output, CommandTable); }

void start_run(Run& run, const Source& source, const RunOptions& options) {
    reset_run(run);
    set_token_budget(run, options.token_budget);
    run.seed = options.fixed_seed ? options.seed : static_cast<uint16_t>(clock_seconds() & 0xFFFF);
    try {
        load_source(run, source);
        prescan_subroutines(run);
    } catch (const FatalError& error) {
        fail_run(run, error);
    }
}

RunEnd end_run(Run& run) {
    if (run.last_stop == Stop::Failed) return failed_end(run);
    if (run.last_stop != Stop::Finished) {
        run.output->close_display();
        flush_quietly(*run.output);
        return RunEnd{0, nullptr, SourceSpan{0, 0}};
    }
    try {
        run.output->finish();
        run.output->flush();
    } catch (const FatalError& error) {
        fail_run(run, error);
        return failed_end(run);
    }
    return RunEnd{0, nullptr, SourceSpan{0, 0}};
}

void flush_run(Run& run) {
    try {
        run.output->flush();
    } catch (const FatalError& error) {
        fail_run(run, error);
    }
}

RunEnd run_to_end(Run& run) {
    run_to_step(run, AllSteps);
    return end_run(run);
}

int report_end(const RunEnd& end) {
    if (end.message != nullptr) write_error_line(end.message);
    return end.status;
}

RunEnd check_text(Run& run, const unsigned char* bytes, std::size_t size) {
    start_run(run, memory_source(bytes, size));
    if (run.last_stop == Stop::Failed) return failed_end(run);
    flush_quietly(*run.output);
    return RunEnd{0, nullptr, SourceSpan{0, 0}};
}

}  // namespace kospel
