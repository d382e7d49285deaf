// kospeltr: the interpreter with the trace output. It runs any program without
// a screen and writes a line to standard output for every traced event.
#include <unistd.h>

#include "frame/run_sequence.h"
#include "platform/keyboard.h"
#include "platform/stdout_sink.h"
#include "trace/trace_output.h"

namespace {

// Static: the sink's buffer is large and nothing is allocated for a run.
StdoutSink Stdout(STDOUT_FILENO);

}  // namespace

int main(int argc, char** argv) {
    StdinKeyboard keyboard;
    TraceOutput output(Stdout, &keyboard);
    return run_sequence(argc, argv, output);
}
