// The run sequence and the catching of the ways out of a run.
#include "frame/run_sequence.h"

#include <string>

#include "commands/command_table.h"
#include "core/executor.h"
#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/output.h"
#include "core/prescan.h"
#include "core/run_state.h"
#include "core/token_reader.h"
#include "frame/source_loader.h"
#include "platform/standard_error.h"

namespace kospel {

namespace {

// "File '%s' not found" quotes the name in full, however long; it is formatted
// before the run begins, so the string may grow.
std::string FileMessage;

// Delivers what the output still holds after a run that has ended otherwise
// than normally: its own end is the one to report, not a failure to deliver.
void close_quietly(Output& output) {
    try {
        output.close_output();
    } catch (const FatalError&) {}
}

enum class Phases { All, CheckOnly };

// Opens the named source, if any, and runs the four phases. Every end of the
// run but the normal one, the file that cannot be opened included, arrives
// in one of the catches.
RunEnd run_phases(Output& output, const char* file_name, Phases phases = Phases::All) {
    try {
        if (file_name != nullptr && !open_source_file(file_name)) {
            FileMessage = Messages::FileNotFound;
            FileMessage.replace(FileMessage.find("%s"), 2, file_name);
            fatal_error(FileMessage.c_str());
        }
        load_source();
        prescan_subroutines();
        if (phases == Phases::CheckOnly) {
            close_quietly(output);
            return RunEnd{0, nullptr, SourceSpan{0, 0}};
        }
        run_program();
        output.finish_run();
        output.close_output();
        return RunEnd{0, nullptr, SourceSpan{0, 0}};
    } catch (const FatalError& error) {
        close_source();
        output.restore_display();
        close_quietly(output);
        return RunEnd{1, error.message, error.where};
    } catch (const RunClosed&) {
        close_source();
        output.restore_display();
        close_quietly(output);
        return RunEnd{0, nullptr, SourceSpan{0, 0}};
    }
}

}  // namespace

int run_sequence(int argc, char** argv, Output& output) {
    reset_run_state(output, CommandTable);
    seed_from_clock();
    close_source();
    const RunEnd end = run_phases(output, argc >= 2 ? argv[1] : nullptr);
    unlink_run();
    if (end.message != nullptr) write_error_line(end.message);
    return end.status;
}

RunEnd run_source_text(const unsigned char* bytes, std::size_t size, Output& output, uint64_t token_budget) {
    return run_source_text(bytes, size, output, RunOptions{.token_budget = token_budget});
}

RunEnd run_source_text(const unsigned char* bytes, std::size_t size, Output& output, const RunOptions& options) {
    reset_run_state(output, CommandTable);
    set_token_budget(options.token_budget);
    if (options.fixed_seed) seed_fixed(options.seed);
    else seed_from_clock();
    open_source_memory(bytes, size);
    const RunEnd end = run_phases(output, nullptr);
    unlink_run();
    return end;
}

RunEnd run_source_file(const char* file_name, Output& output, const RunOptions& options) {
    reset_run_state(output, CommandTable);
    set_token_budget(options.token_budget);
    if (options.fixed_seed) seed_fixed(options.seed);
    else seed_from_clock();
    close_source();
    const RunEnd end = run_phases(output, file_name);
    unlink_run();
    return end;
}

namespace {

// A check loads and prescans only: nothing is drawn or traced, so the output
// it is linked to takes nothing.
class SilentOutput : public Output {
public:
    bool set_up_display() override { return true; }
    void restore_display() override {}
    void report(const Event&) override {}
    void report_maths(MathsReport) override {}
    void wait_for_key() override {}
    void finish_run() override {}
};

}  // namespace

RunEnd check_source_text(const unsigned char* bytes, std::size_t size) {
    static SilentOutput output;
    reset_run_state(output, CommandTable);
    open_source_memory(bytes, size);
    const RunEnd end = run_phases(output, nullptr, Phases::CheckOnly);
    unlink_run();
    return end;
}

LoadedText loaded_text() { return LoadedText{State.SourceBuffer, State.last_index + 1}; }

int64_t source_offset_of(int loaded_index) { return loaded_offset(loaded_index); }

}  // namespace kospel
