// Starting and ending runs, with the catches of the errors raised outside
// resume(): while the text is loaded and prescanned, and while the output
// finishes.
#include "frame/run_sequence.h"

#include <cstring>
#include <utility>

#include "commands/command_table.h"
#include "commands/random.h"
#include "commands/turtle.h"
#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/prescan.h"
#include "core/token_reader.h"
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

namespace {

// The text of an error, kept where it lives as long as its holder: a message
// formatted into a buffer or a long message is copied into the holder's own
// of the two and pointed at there; a fixed text is pointed at as it is.
const char* keep_message(const char* message, const char* buffer, const std::string& long_message,
                         char (&to_buffer)[MessageCapacity], std::string& to_long) {
    if (message == buffer) {
        std::memcpy(to_buffer, buffer, MessageCapacity);
        return to_buffer;
    }
    if (message == long_message.c_str()) {
        to_long = long_message;
        return to_long.c_str();
    }
    return message;
}

// The error kept for every run of the program, with its text.
void keep_error(ProgramStart& start, const Run& run, const FatalError& error) {
    start.error = FatalError{
        keep_message(error.message, run.MessageBuffer, run.long_message, start.MessageBuffer, start.long_message),
        error.where};
}

// The program's error, raised in the run with its text in the run's buffers.
[[noreturn]] void raise_kept_error(Run& run, const ProgramStart& start) {
    fatal_error_at(
        keep_message(start.error.message, start.MessageBuffer, start.long_message, run.MessageBuffer, run.long_message),
        start.error.where);
}

// The run's own program to load into: the one it loaded last, unless another
// run or a caller still holds that one, which then stays as it is.
std::shared_ptr<LoadedProgram> program_to_load(Run& run) {
    const long mine = run.held_program.get() == run.own_program.get() ? 2 : 1;
    if (run.own_program.use_count() > mine) run.own_program = std::make_shared<LoadedProgram>();
    return run.own_program;
}

// Loads the source into the program, with the run to read it: the text, then
// the prescan, each of whose outcomes is kept in the program for every run
// of it. The prescan reads without a budget; a run pays for its reads.
void load_program(Run& run, const std::shared_ptr<LoadedProgram>& loading, const Source& source) {
    LoadedProgram& program = *loading;
    program.text.SourceBuffer[0] = '\0';
    program.text.last_index = -1;
    program.text.origins_known = 0;
    program.subroutine_count = 0;
    ProgramStart& start = program.start;
    start = ProgramStart{};
    reset_run(run);
    attach_program(run, loading);
    try {
        load_text(run, program.text, source);
    } catch (const FatalError& error) {
        start.load_failed = true;
        keep_error(start, run, error);
        return;
    }
    try {
        prescan_subroutines(run, program);
        start.reading = run.reading;
        std::memcpy(start.TokenBuffer, run.TokenBuffer, sizeof start.TokenBuffer);
    } catch (const FatalError& error) {
        start.prescan_failed = true;
        keep_error(start, run, error);
    }
    start.prescan_reads = UINT64_MAX - run.tokens_left;
}

// The prescan's reads paid from the run's token budget. A budget too small
// for them stops the run at the very token it runs out on, as though the run
// had read them itself: the reads are taken again, from the text's start, up
// to that one (each of them was read by the prescan before any error of its).
void pay_prescan(Run& run, const ProgramStart& start) {
    if (run.tokens_left > start.prescan_reads) {
        run.tokens_left -= start.prescan_reads;
        return;
    }
    run.reading = Reading{0, 0, 0};
    while (read_token(run)) {}
}

}  // namespace

void start_run(Run& run, std::shared_ptr<const LoadedProgram> program, const RunOptions& options) {
    reset_run(run);
    attach_program(run, std::move(program));
    set_token_budget(run, options.token_budget);
    run.seed = options.fixed_seed ? options.seed : static_cast<uint16_t>(clock_seconds() & 0xFFFF);
    const ProgramStart& start = run.program->start;
    try {
        if (start.load_failed) raise_kept_error(run, start);
        seed_random(run, run.seed);
        if (!run.output->open_display()) fatal_error(run, Messages::NoDisplay);
        start_turtle(run);
        pay_prescan(run, start);
        if (start.prescan_failed) raise_kept_error(run, start);
        run.reading = start.reading;
        std::memcpy(run.TokenBuffer, start.TokenBuffer, sizeof run.TokenBuffer);
    } catch (const FatalError& error) {
        fail_run(run, error);
    }
}

void start_run(Run& run, const Source& source, const RunOptions& options) {
    const std::shared_ptr<LoadedProgram> loading = program_to_load(run);
    load_program(run, loading, source);
    start_run(run, std::shared_ptr<const LoadedProgram>(loading), options);
}

std::shared_ptr<const LoadedProgram> program_of(const Run& run) { return run.held_program; }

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
