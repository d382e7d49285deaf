// kospeldiff: a checker for teachers. `kospeldiff EXPECTED ACTUAL...` runs the
// reference program and every actual program without a window and says of
// each whether it draws the same picture (within a tolerance), optionally
// whether it writes the same trace, and how it ended. The work is in diff/;
// here is the command line.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "diff/checker.h"
#include "diff/picture.h"

#ifndef KOSPEL_VERSION
#define KOSPEL_VERSION "unknown"
#endif

namespace kospel {
namespace {

constexpr const char* Usage = "Usage: kospeldiff [OPTION]... EXPECTED ACTUAL...\n";

constexpr const char* Help =
    "Runs the reference program EXPECTED and each ACTUAL program without a window\n"
    "(WAIT goes on at once) and compares what they draw: a drawn pixel is matched\n"
    "when the other picture has the same colour within the tolerance, so lines may\n"
    "be drawn in any order and direction. An ACTUAL that is a folder stands for its\n"
    "files ending in .kos. One line a program: pass, or fail and why.\n"
    "\n"
    "  --tolerance T      pixels a drawn pixel may lie off its match (default 1)\n"
    "  --max-unmatched P  percent of drawn pixels left unmatched that still passes\n"
    "                     (default 0)\n"
    "  --diff IMAGE       write a PNG of the differences: the reference's unmatched\n"
    "                     pixels red, the actual's blue, over a faded reference;\n"
    "                     with several programs, IMAGE with each one's name added\n"
    "  --trace            also compare the traces; report the first differing line\n"
    "  --seed N           seed RAND with N, 0 to 65535, in every run (default 1)\n"
    "  --timeout S        seconds a run may take (default 10)\n"
    "  --max-steps K      events a run may report, 0 for no limit (default 0)\n"
    "  --jobs N           programs checked at once (default: one a processor)\n"
    "  --json             one JSON object a line instead (fields: man kospeldiff)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 when every program passes, 1 when any fails, 2 for a usage\n"
    "error or a reference that cannot be read or run.\n";

// Each worker holds a pipe open in the checker: well below the usual limit
// of 1024 open files.
constexpr int MaxJobs = 256;

[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "kospeldiff: %s\n%sTry 'kospeldiff --help' for more.\n", message.c_str(), Usage);
    std::exit(CannotCheck);
}

long long whole_number(const std::string& option, const std::string& text, long long low, long long high) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
        usage_error(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                    ", not '" + text + "'");
    }
    return value;
}

double decimal_number(const std::string& option, const std::string& text, double low, double high) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < low || value > high) {
        usage_error(option + " takes a number from " + std::to_string(static_cast<long long>(low)) + " to " +
                    std::to_string(static_cast<long long>(high)) + ", not '" + text + "'");
    }
    return value;
}

bool is_folder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The folder's files ending in .kos, in the order of their names.
std::vector<std::string> programs_in(const std::string& folder) {
    std::vector<std::string> found;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) usage_error("cannot read the folder " + folder + ": " + std::strerror(errno));
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= 4 || name[0] == '.' || name.compare(name.size() - 4, 4, ".kos") != 0) continue;
        std::string path = folder;
        if (folder.back() != '/') path += '/';
        path += name;
        if (!is_folder(path)) found.push_back(path);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

int run(int argc, char** argv) {
    CheckerSettings settings{};
    settings.judging.max_unmatched = 0;
    settings.judging.trace = false;
    settings.judging.timeout = 10;
    settings.judging.max_steps = 0;
    settings.tolerance = 1;
    settings.seed = 1;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    settings.jobs = processors > 0 ? static_cast<int>(std::min<long>(processors, MaxJobs)) : 1;
    settings.json = false;

    std::vector<std::string> operands;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (options_done || argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_done = true;
            continue;
        }
        std::string value;
        bool has_value = false;
        const std::size_t equals = argument.find('=');
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.erase(equals);
            has_value = true;
        }
        const auto take_value = [&]() -> std::string {
            if (has_value) return value;
            if (i + 1 >= argc) usage_error(argument + " needs a value");
            return argv[++i];
        };
        const auto no_value = [&]() {
            if (has_value) usage_error(argument + " takes no value");
        };
        if (argument == "--help") {
            no_value();
            std::fputs(Usage, stdout);
            std::fputs(Help, stdout);
            return std::fflush(stdout) == 0 ? 0 : CannotCheck;
        } else if (argument == "--version") {
            no_value();
            std::puts("kospeldiff " KOSPEL_VERSION);
            return std::fflush(stdout) == 0 ? 0 : CannotCheck;
        } else if (argument == "--tolerance") {
            settings.tolerance = static_cast<int>(whole_number(argument, take_value(), 0, MaxTolerance));
        } else if (argument == "--max-unmatched") {
            settings.judging.max_unmatched = decimal_number(argument, take_value(), 0, 100);
        } else if (argument == "--diff") {
            settings.diff_image = take_value();
            if (settings.diff_image.empty()) usage_error("--diff needs an image file name");
        } else if (argument == "--trace") {
            no_value();
            settings.judging.trace = true;
        } else if (argument == "--seed") {
            settings.seed = static_cast<uint16_t>(whole_number(argument, take_value(), 0, 65535));
        } else if (argument == "--timeout") {
            settings.judging.timeout = decimal_number(argument, take_value(), 0, 86400);
            if (settings.judging.timeout <= 0) usage_error("--timeout takes a number of seconds above 0");
        } else if (argument == "--max-steps") {
            settings.judging.max_steps = static_cast<uint64_t>(whole_number(argument, take_value(), 0, 1LL << 62));
        } else if (argument == "--jobs") {
            settings.jobs = static_cast<int>(whole_number(argument, take_value(), 1, MaxJobs));
        } else if (argument == "--json") {
            no_value();
            settings.json = true;
        } else {
            usage_error("unknown option " + argument);
        }
    }
    if (operands.size() < 2) usage_error(operands.empty() ? "no programs named" : "no actual program named");
    const std::string reference = operands[0];
    if (is_folder(reference)) usage_error("the reference " + reference + " is a folder");
    std::vector<std::string> actuals;
    for (std::size_t i = 1; i < operands.size(); ++i) {
        if (!is_folder(operands[i])) {
            actuals.push_back(operands[i]);
            continue;
        }
        const std::vector<std::string> found = programs_in(operands[i]);
        if (found.empty()) usage_error("the folder " + operands[i] + " holds no .kos files");
        actuals.insert(actuals.end(), found.begin(), found.end());
    }
    return check_programs(settings, reference, actuals);
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) { return kospel::run(argc, argv); }
