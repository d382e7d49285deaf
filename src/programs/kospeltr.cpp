// kospeltr: the interpreter with the trace output. It runs any program without
// a screen and writes a line to standard output for every traced event.
#include <unistd.h>

#include <memory>

#include "frame/run_sequence.h"
#include "platform/standard_descriptors.h"
#include "platform/stdin_keyboard.h"
#include "platform/stdout_sink.h"
#include "programs/command_line.h"
#include "trace/trace_output.h"

namespace kospel {
namespace {

constexpr ProgramHelp Help{"kospeltr", "[FILE]",
                           "Runs a kospel turtle-graphics program without drawing and writes a trace\n"
                           "of every step to standard output."};

int run(int argc, char** argv) {
    CommandLine line;
    int status = 0;
    if (!line.read(argc, argv, Help, &status)) return status;
    StdoutSink sink(STDOUT_FILENO);
    // On a terminal every line is shown as it comes; elsewhere lines go out
    // a buffer at a time.
    const auto output =
        std::make_unique<TraceOutput>(sink, sink.is_terminal() ? Delivery::EachLine : Delivery::Buffered);
    StdinKeyboard keyboard;
    const auto run = make_run(*output);
    start_run(*run, line.source());
    while (resume(*run, AllSteps) == Stop::Waiting) {
        // The waiting line must be seen before the wait, wherever it goes.
        flush_run(*run);
        if (run->ended) break;
        keyboard.wait_for_key();
    }
    return report_end(end_run(*run));
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) {
    kospel::open_closed_standard_descriptors();
    return kospel::run(argc, argv);
}
