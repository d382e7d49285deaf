// The run sequence and the catching of the one error path.
#include "frame/run_sequence.h"

#include <cstdio>
#include <string>

#include "core/executor.h"
#include "core/output.h"
#include "core/prescan.h"
#include "core/run_state.h"
#include "frame/fatal_error.h"
#include "frame/source_loader.h"

namespace {

// "File '%s' not found" quotes the name in full, however long; it is formatted
// before the run begins, so the string may grow.
std::string FileMessage;

void write_message(const char* message) {
    std::fputc('\n', stderr);
    std::fputs(message, stderr);
    std::fflush(stderr);
}

// Opens the named source, if any, and runs the four phases. Every error of
// the run, the file that cannot be opened included, arrives in the one catch.
int run_phases(Output& output, const char** message, const char* file_name) {
    try {
        if (file_name != nullptr && !text_open_file(State.source_file, file_name)) {
            FileMessage = std::string("File '") + file_name + "' not found";
            fatal_error(FileMessage.c_str());
        }
        load_source();
        prescan_subroutines();
        run_program();
        output.finish_run();
        output.close_output();
        return 0;
    } catch (const FatalError& error) {
        text_close(State.source_file);
        output.restore_display();
        try {
            output.close_output();
        } catch (const FatalError&) {
            // The run has already failed; its own message is the one to give.
        }
        if (message != nullptr) *message = error.message;
        else write_message(error.message);
        return 1;
    }
}

}  // namespace

int run_sequence(int argc, char** argv, Output& output) {
    reset_run_state(output);
    return run_phases(output, nullptr, argc >= 2 ? argv[1] : nullptr);
}

int run_source_text(const unsigned char* bytes, std::size_t size, Output& output, const char** message,
                    uint64_t action_budget) {
    reset_run_state(output);
    State.action_budget = action_budget;
    text_open_memory(State.source_file, bytes, size);
    return run_phases(output, message, nullptr);
}
