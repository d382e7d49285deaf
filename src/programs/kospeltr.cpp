// kospeltr: the interpreter with the trace output. It runs any program without
// a screen and writes a line to standard output for every traced event.
#include <unistd.h>

#include "frame/run_sequence.h"
#include "platform/stdin_keyboard.h"
#include "platform/stdout_sink.h"
#include "trace/trace_output.h"

namespace kospel {
namespace {

// Static: the sink's buffer is large and nothing is allocated for a run.
StdoutSink Stdout(STDOUT_FILENO);

int run(int argc, char** argv) {
    StdinKeyboard keyboard;
    TraceOutput output(Stdout, &keyboard);
    return run_sequence(argc, argv, output);
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) { return kospel::run(argc, argv); }
