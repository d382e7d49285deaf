// kospeltr: the interpreter with the trace output. It runs any program without
// a screen and writes a line to standard output for every traced event.
#include <unistd.h>

#include "frame/run_sequence.h"
#include "platform/standard_descriptors.h"
#include "platform/stdin_keyboard.h"
#include "platform/stdout_sink.h"
#include "programs/command_line.h"
#include "trace/trace_output.h"

namespace kospel {
namespace {

// Static: the sink's buffer is large and nothing is allocated for a run.
StdoutSink Stdout(STDOUT_FILENO);

constexpr ProgramHelp Help{"kospeltr", "[FILE]",
                           "Runs a kospel turtle-graphics program without drawing and writes a trace\n"
                           "of every step to standard output."};

int run(int argc, char** argv) {
    CommandLine line;
    int status = 0;
    if (!line.read(argc, argv, Help, &status)) return status;
    StdinKeyboard keyboard;
    TraceOutput output(Stdout, &keyboard);
    return run_sequence(line.run_argc(), line.run_argv(), output);
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) {
    kospel::open_closed_standard_descriptors();
    return kospel::run(argc, argv);
}
