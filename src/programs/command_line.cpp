// Reading the command line with getopt_long; --help and --version.
#include "programs/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/descriptor_writer.h"
#include "platform/visible_text.h"

#ifndef KOSPEL_VERSION
#error "the build gives the version as KOSPEL_VERSION"
#endif

namespace kospel {

namespace {

// getopt_long's codes for --help, --version and the program's options:
// above every character, so that a code never reads as a short option.
constexpr int HelpCode = 256;
constexpr int VersionCode = 257;
constexpr int FirstOwnCode = 258;

// What --help says of FILE for the programs that run one.
constexpr const char* FileNotes =
    "Without FILE, kospel.dat in the current folder is read. A file whose name\n"
    "begins with - is named after --, or as ./-x.\n";

// Writes text to a descriptor; on a terminal the control characters of what
// the user typed are shown visibly, as the programs show their messages.
bool write_text(int descriptor, const std::string& text) {
    if (isatty(descriptor) == 0) return write_all(descriptor, text.data(), text.size());
    std::string shown(text.size() * VisibleGrowth, '\0');
    shown.resize(make_visible(text.data(), text.size(), shown.data()));
    return write_all(descriptor, shown.data(), shown.size());
}

std::string option_name(const char* name) { return std::string("--") + name; }

std::string option_name(const ProgramOption& option) {
    std::string name = option_name(option.name);
    if (option.value != nullptr) name += std::string(" ") + option.value;
    return name;
}

std::string help_text(const ProgramHelp& help) {
    std::vector<ProgramOption> options(help.options, help.options + help.option_count);
    options.push_back({"help", nullptr, "show this and end"});
    options.push_back({"version", nullptr, "show the version and end"});
    std::size_t column = 0;
    for (const ProgramOption& option : options) column = std::max(column, option_name(option).size());
    column += 4;

    std::string text = std::string("Usage: ") + help.name + " " + help.usage + "\n" + help.purpose + "\n\n";
    text += "Options may stand anywhere on the line; -- ends them.\n";
    for (const ProgramOption& option : options) {
        std::string line = "  " + option_name(option);
        for (const char* part = option.help; part != nullptr;) {
            line.resize(column, ' ');
            const char* end = std::strchr(part, '\n');
            line.append(part, end != nullptr ? static_cast<std::size_t>(end - part) : std::strlen(part));
            text += line + "\n";
            line.clear();
            part = end != nullptr ? end + 1 : nullptr;
        }
    }
    text += "\n";
    text += help.notes != nullptr ? help.notes : FileNotes;
    text += std::string("The manual: man ") + help.name +
            "; the language: language.md in share/doc/kospel where\n"
            "kospel is installed, docs/language.md in its source.\n";
    return text;
}

// Answers --help or --version; the status to end with.
int answer(const ProgramHelp& help, const std::string& text) {
    if (write_all(STDOUT_FILENO, text.data(), text.size())) return 0;
    const std::string failure = std::string(help.name) + ": cannot write to standard output: " + std::strerror(errno);
    write_text(STDERR_FILENO, failure + "\n");
    return 1;
}

// The option of a code getopt_long returned, --help and --version included.
const char* code_name(const ProgramHelp& help, int code) {
    if (code == HelpCode) return "help";
    if (code == VersionCode) return "version";
    return help.options[code - FirstOwnCode].name;
}

// The argument as typed up to its '=', for a message about the option.
std::string typed_option(const char* argument) {
    const char* equals = std::strchr(argument, '=');
    return equals != nullptr ? std::string(argument, equals) : std::string(argument);
}

// Why getopt_long refused a long option it could not find: no option begins
// so, or several do.
std::string unknown_option(const std::vector<option>& table, const std::string& typed) {
    std::string matches;
    int count = 0;
    for (const option& entry : table) {
        if (entry.name == nullptr || typed.size() < 3 ||
            std::strncmp(entry.name, typed.c_str() + 2, typed.size() - 2) != 0)
            continue;
        matches += std::string(count++ == 0 ? "" : " or ") + "--" + entry.name;
    }
    if (count > 1) return "option '" + typed + "' is ambiguous: " + matches;
    return "unknown option '" + typed + "'";
}

}  // namespace

bool CommandLine::read(int argc, char** argv, const ProgramHelp& help, int* status) {
    options_.clear();
    operands_.clear();
    std::vector<option> table;
    table.reserve(static_cast<std::size_t>(help.option_count) + 3);
    for (int i = 0; i < help.option_count; ++i)
        table.push_back({help.options[i].name, help.options[i].value != nullptr ? required_argument : no_argument,
                         nullptr, FirstOwnCode + i});
    table.push_back({"help", no_argument, nullptr, HelpCode});
    table.push_back({"version", no_argument, nullptr, VersionCode});
    table.push_back({nullptr, 0, nullptr, 0});

    // "-" returns the operands in their place, whatever POSIXLY_CORRECT
    // says, so that options may follow them; ":" tells a missing value
    // apart. getopt_long's own messages are off: a refusal is told below,
    // with the usage line.
    opterr = 0;
    optind = 0;
    for (;;) {
        const int code = getopt_long(argc, argv, "-:", table.data(), nullptr);
        if (code == -1) break;
        if (code == 1) {
            operands_.push_back(optarg);
        } else if (code == HelpCode) {
            *status = answer(help, help_text(help));
            return false;
        } else if (code == VersionCode) {
            *status = answer(help, std::string(help.name) + " " + KOSPEL_VERSION + "\n");
            return false;
        } else if (code >= FirstOwnCode) {
            options_.push_back({code - FirstOwnCode, optarg});
        } else {
            // A refusal: getopt_long has moved past the argument at fault,
            // except for an unknown letter in a group of short options,
            // which optopt holds.
            std::string message;
            if (optopt >= HelpCode) {
                // The option was found, so optopt is its code: named in full.
                const std::string name = option_name(code_name(help, optopt));
                message = name + (code == ':' ? " needs a value" : " takes no value");
            } else if (optopt != 0) {
                message = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
            } else {
                message = unknown_option(table, typed_option(optind > 0 && optind <= argc ? argv[optind - 1] : ""));
            }
            *status = usage_error(help, message);
            return false;
        }
    }
    for (int i = optind; i < argc; ++i) operands_.push_back(argv[i]);
    return true;
}

int usage_error(const ProgramHelp& help, const std::string& message) {
    write_text(STDERR_FILENO, std::string(help.name) + ": " + message + "\nUsage: " + help.name + " " + help.usage +
                                  "\nTry '" + help.name + " --help' for more.\n");
    return UsageStatus;
}

const char* program_version() { return KOSPEL_VERSION; }

}  // namespace kospel
