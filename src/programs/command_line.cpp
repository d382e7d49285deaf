// --help and --version.
#include "programs/command_line.h"

#include <cstdio>
#include <cstring>

#ifndef KOSPEL_VERSION
#error "the build gives the version as KOSPEL_VERSION"
#endif

namespace kospel {

bool answered_option(int argc, char** argv, const ProgramHelp& help, int* status) {
    if (argc < 2) return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", help.name, KOSPEL_VERSION);
    } else if (std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "Usage: %s %s\n"
            "%s\n"
            "Without FILE, kospel.dat in the current folder is read. Any argument but\n"
            "--help and --version is a file name (./--help for a file of that name).\n"
            "The manual: man %s; the language: language.md in share/doc/kospel where\n"
            "kospel is installed, docs/language.md in its source.\n",
            help.name, help.usage, help.purpose, help.name);
    } else {
        return false;
    }
    *status = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    return true;
}

}  // namespace kospel
