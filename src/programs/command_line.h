// The two options every program answers: --help and --version, alone as the
// first argument. Any other argument is a file name, as it always was, so a
// program called "-h" still runs as `kospeltr -h`.
#pragma once

namespace kospel {

// What --help says of a program.
struct ProgramHelp {
    const char* name;     // the program's own name, as in its manual page
    const char* usage;    // its arguments, as the synopsis gives them
    const char* purpose;  // one line on what it does
};

// True when the command line asked for help or the version, which has then
// been written to standard output: the program ends there, with *status
// (0, or 1 when standard output could not take it).
bool answered_option(int argc, char** argv, const ProgramHelp& help, int* status);

}  // namespace kospel
