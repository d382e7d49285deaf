// kospelgif: the interpreter with no window, writing an animated GIF of the
// drawing as it happens. `kospelgif [--step N] [--delay MS] [--loop] SOURCE
// [IMAGE]` runs the program without waiting for keys and writes IMAGE, or the
// source's name with its extension replaced by .gif, or kospel.gif when no
// source is named (kospel.dat is then read).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "draw/gif_output.h"
#include "draw/image_name.h"
#include "draw/screen.h"
#include "frame/run_sequence.h"
#include "platform/standard_descriptors.h"

namespace kospel {
namespace {

GifSettings Settings;

constexpr const char* Usage = "Usage: kospelgif [--step N] [--delay MS] [--loop] [SOURCE [IMAGE]]\n";

constexpr const char* Help =
    "Runs a kospel program without a window and writes an animated GIF of the\n"
    "drawing as it happens to IMAGE, or to SOURCE with its extension replaced by\n"
    ".gif (kospel.dat and kospel.gif without a SOURCE). The last frame is the\n"
    "final screen, as kospelpng draws it.\n"
    "\n"
    "  --step N    a frame every N drawing events at first (default 10; the step\n"
    "              doubles after every 150 frames, so long runs stay short)\n"
    "  --delay MS  how long each such frame shows (default 20); a WAIT ends a\n"
    "              frame and holds it for a second\n"
    "  --loop      play again and again instead of once\n"
    "  --help      show this and end\n"
    "  --version   show the version and end\n";

// A whole number from low to high, or -1.
int parse_number(const char* text, int low, int high) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < low || value > high) return -1;
    return static_cast<int>(value);
}

int run(int argc, char** argv) {
    // The options come first and are taken out; the run sees the program's
    // name followed by SOURCE and IMAGE, as the other programs do.
    int first = 1;
    while (first < argc && std::strncmp(argv[first], "--", 2) == 0) {
        const char* option = argv[first];
        if (std::strcmp(option, "--") == 0) {
            ++first;
            break;
        }
        if (std::strcmp(option, "--help") == 0) {
            std::fputs(Usage, stdout);
            std::fputs(Help, stdout);
            return 0;
        }
        if (std::strcmp(option, "--version") == 0) {
            std::puts("kospelgif " KOSPEL_VERSION);
            return 0;
        }
        if (std::strcmp(option, "--loop") == 0) {
            Settings.loop = true;
            ++first;
            continue;
        }
        const bool step = std::strcmp(option, "--step") == 0;
        if (!step && std::strcmp(option, "--delay") != 0) {
            std::fprintf(stderr, "kospelgif: unknown option '%s'\n%sTry 'kospelgif --help' for more.\n", option, Usage);
            return 2;
        }
        const int value = first + 1 < argc ? parse_number(argv[first + 1], step ? 1 : 0, 655350) : -1;
        if (value < 0) {
            std::fprintf(stderr, "kospelgif: %s needs %s\n%sTry 'kospelgif --help' for more.\n", option,
                         step ? "a number of drawing events from 1" : "milliseconds from 0 to 655350", Usage);
            return 2;
        }
        if (step) Settings.step = value;
        else Settings.delay_ms = value;
        first += 2;
    }
    argv[first - 1] = argv[0];
    argc -= first - 1;
    argv += first - 1;

    const std::string image = argc >= 3 ? argv[2] : argc == 2 ? image_name_for(argv[1], ".gif") : "kospel.gif";
    // The screen and the frame kept beside it are large: made once, before the run.
    const auto screen = std::make_unique<Screen>();
    const auto output =
        std::make_unique<GifOutput>(*screen, image.c_str(), argc >= 2 ? argv[1] : "kospel.dat", Settings);
    const auto run = make_run(*output);
    start_run(*run, argc >= 2 ? file_source(argv[1]) : default_source());
    return report_end(run_to_end(*run));
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) {
    kospel::open_closed_standard_descriptors();
    return kospel::run(argc, argv);
}
