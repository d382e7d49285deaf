// The run sequence: from a program's source to its ending. Whoever runs a
// program makes a Run with its output, starts it, drives it with resume()
// (core/run.h) as its output needs, answering each WAIT in its own way, and
// ends it:
//
//     auto run = make_run(output);
//     start_run(*run, file_source(path));
//     while (resume(*run, AllSteps) == Stop::Waiting) answer the wait;
//     return report_end(end_run(*run));
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/run.h"
#include "frame/source_loader.h"

namespace kospel {

// How a run ended.
struct RunEnd {
    int status;           // 0 after a normal run or one its user closed, 1 after an error
    const char* message;  // the error's message when status is 1, otherwise nullptr; lives as long as the run
    SourceSpan where;     // where in the loaded text the error was found
};

// What a harness may set for a run: a token budget (see set_token_budget),
// for programs that loop for ever; and a fixed seed for RAND, so that a
// program that draws random numbers gives the same run every time. Without
// it the clock seeds RAND, as in the programs.
struct RunOptions {
    uint64_t token_budget = 0;
    bool fixed_seed = false;
    uint16_t seed = 0;
};

// A run of the CommandTable's commands with this output, made before the run
// so that nothing is allocated while it runs.
std::unique_ptr<Run> make_run(Output& output);

// The one start sequence of every run: puts the run back to its start with
// the program (core/program.h), seeds RAND, sets up the display and the
// turtle, and takes the prescan's outcome: the run is then ready to resume,
// or has failed (its end says why). A run may be started again and again,
// and any number of runs may run one program, in one thread or several.
void start_run(Run& run, std::shared_ptr<const LoadedProgram> program, const RunOptions& options = RunOptions{});

// Loads the source into a program of the run's own (the text, and the
// prescan of its definitions) and starts the run with it. The program the
// run loaded before is loaded over, unless somebody else still holds it.
void start_run(Run& run, const Source& source, const RunOptions& options = RunOptions{});

// The program the run was started with, to start other runs of the same
// text without loading it again.
std::shared_ptr<const LoadedProgram> program_of(const Run& run);

// Ends a run whose driver has stopped resuming it. After Finished, the
// output finishes (an image is written, say) and delivers what it holds; a
// failure there is the run's error. After an error, the display is given
// back before anything else. A run stopped before its end (its user closed
// the display) ends quietly, with status 0.
RunEnd end_run(Run& run);

// Has the run's output deliver what it holds, as before a wait; a failure
// ends the run, and its next resume returns Failed.
void flush_run(Run& run);

// Runs a started run to its end with every WAIT answered at once, as for an
// output nobody watches, and ends it.
RunEnd run_to_end(Run& run);

// Writes an ending's message, if any, on the standard error stream after a
// line break, and returns its exit status.
int report_end(const RunEnd& end);

// An output that takes nothing: for a run that is only loaded and checked.
class SilentOutput final : public Output {
public:
    SilentOutput() { take_only(0); }
    void take(const Event&) override {}
};

// Loads and prescans a text without running it: what an editor can report
// before a run. Status 0 when the text would start to run; the run's loaded
// text and its offsets then describe it. The run is best made with a
// SilentOutput, since its start clears the screen.
RunEnd check_text(Run& run, const unsigned char* bytes, std::size_t size);

// The text of the latest run as it was loaded: comments removed and white
// space reduced. Error places and event places index into it.
struct LoadedView {
    const char* text;
    int length;
};
inline LoadedView loaded_text(const Run& run) {
    return LoadedView{loaded(run).SourceBuffer, loaded(run).last_index + 1};
}

}  // namespace kospel
