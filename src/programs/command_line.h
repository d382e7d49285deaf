// The command line as every program reads it: options anywhere among the
// file names, in the forms getopt_long knows (--step 5, --step=5, a unique
// abbreviation such as --st), `--` ending them, and --help and --version
// answered the same way by all. An unknown option is refused with the usage
// line and a hint, never taken for a file name.
#pragma once

#include <string>
#include <vector>

#include "frame/source_loader.h"

namespace kospel {

// An option of a program's own, besides --help and --version.
struct ProgramOption {
    const char* name;   // without its dashes: "step"
    const char* value;  // what --help calls its value ("N"), or nullptr when it takes none
    const char* help;   // what it does, for --help; a line break starts another line of it
};

// What --help says of a program.
struct ProgramHelp {
    const char* name;                        // the program's own name, as in its manual page
    const char* usage;                       // its arguments, as the synopsis gives them
    const char* purpose;                     // what it does, a line or a few
    const ProgramOption* options = nullptr;  // its own options, option_count of them
    int option_count = 0;
    const char* notes = nullptr;  // lines after the options, or nullptr for the programs' own on FILE
};

// Exit status of a command line that cannot be followed.
inline constexpr int UsageStatus = 2;

// An option given on the line: its index among the program's options, and
// its value, or nullptr for an option without one.
struct GivenOption {
    int index;
    const char* value;
};

class CommandLine {
public:
    // Reads argv. False when the program ends here, with *status: 0 once
    // --help or --version has been answered on standard output (1, with a
    // line on standard error, when standard output could not take it), or
    // UsageStatus once an unknown option, a missing value or a value given
    // to an option without one has been told on standard error. Options are
    // taken in the order given, and the first --help or --version answers.
    bool read(int argc, char** argv, const ProgramHelp& help, int* status);

    const std::vector<GivenOption>& options() const { return options_; }

    // The arguments that are no options, in order.
    int operand_count() const { return static_cast<int>(operands_.size()); }
    const char* operand(int i, const char* otherwise = nullptr) const {
        return i < operand_count() ? operands_[static_cast<std::size_t>(i)] : otherwise;
    }

    // The program's text: the file the first operand names, or kospel.dat
    // without one. Further operands are the program's own (an image) or
    // ignored.
    Source source() const { return operand_count() > 0 ? file_source(operand(0)) : default_source(); }

private:
    std::vector<GivenOption> options_;
    std::vector<char*> operands_;
};

// The version every program answers --version with.
const char* program_version();

// Tells a refused command line on standard error: "NAME: MESSAGE", the usage
// line and where to find more. Returns UsageStatus, for the program to end
// with.
int usage_error(const ProgramHelp& help, const std::string& message);

}  // namespace kospel
