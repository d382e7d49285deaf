// kospelgif: the interpreter with no window, writing an animated GIF of the
// drawing as it happens. `kospelgif [--step N] [--delay MS] [--loop] SOURCE
// [IMAGE]` runs the program without waiting for keys and writes IMAGE, or the
// source's name with its extension replaced by .gif, or kospel.gif when no
// source is named (kospel.dat is then read).
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "draw/gif_output.h"
#include "draw/gif_pace.h"
#include "draw/image_name.h"
#include "draw/screen.h"
#include "frame/run_sequence.h"
#include "platform/clock.h"
#include "platform/interrupt_cleanup.h"
#include "platform/standard_descriptors.h"
#include "programs/command_line.h"

namespace kospel {
namespace {

// Made before the output, which tells it of its file, and so ended after it.
RemovedOnInterrupt Cleanup;

enum Option { Step, Delay, Loop };

constexpr ProgramOption Options[] = {
    {"step", "N",
     "a frame every N drawing events at first (the step doubles\n"
     "after every 150 frames, so long runs stay short)"},
    {"delay", "MS",
     "how long each such frame shows; a WAIT ends a frame and\n"
     "holds it for a second"},
    {"loop", nullptr, "play again and again instead of once"},
};

constexpr ProgramHelp Help{"kospelgif", "[OPTION]... [FILE [IMAGE]]",
                           "Runs a kospel turtle-graphics program without a window and writes an animated\n"
                           "GIF of the drawing as it happens: IMAGE, or FILE with .gif for its extension.\n"
                           "The last frame is the final screen, as kospelpng draws it, held at least two\n"
                           "seconds. Without --step and --delay, a drawing of up to 60 events shows one\n"
                           "a frame for 100 ms, a longer one takes about 6 s (man kospelgif: the rule).",
                           Options, 3};

// A whole number from low to high, or -1.
int parse_number(const char* text, int low, int high) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < low || value > high) return -1;
    return static_cast<int>(value);
}

// The settings the options give; false after telling a refused value.
bool read_settings(const CommandLine& line, GifSettings* settings, int* status) {
    for (const GivenOption& option : line.options()) {
        if (option.index == Loop) {
            settings->loop = true;
        } else if (option.index == Step) {
            settings->step = parse_number(option.value, 1, 655350);
            if (settings->step < 0) *status = usage_error(Help, "--step needs a number of drawing events from 1");
        } else {
            settings->delay_ms = parse_number(option.value, 0, 655350);
            if (settings->delay_ms < 0) *status = usage_error(Help, "--delay needs milliseconds from 0 to 655350");
        }
        if (*status != 0) return false;
    }
    return true;
}

// The run at the pace the drawing's length chooses: a first run counts it,
// with the seed of the second, which runs the text the first loaded (so a
// file is read once, even from a pipe).
int run_paced(const CommandLine& line, GifOutput& output, const GifSettings& settings) {
    const RunOptions options{.fixed_seed = true, .seed = static_cast<uint16_t>(clock_seconds() & 0xFFFF)};
    DrawingCount count;
    const auto counting = make_run(count);
    start_run(*counting, line.source(), options);
    const RunEnd counted = run_to_end(*counting);
    if (!count.loaded()) return report_end(counted);
    output.set_settings(paced_settings(settings, count.events()));
    const LoadedView loaded = loaded_text(*counting);
    const auto run = make_run(output);
    start_run(
        *run,
        memory_source(reinterpret_cast<const unsigned char*>(loaded.text), static_cast<std::size_t>(loaded.length)),
        options);
    return report_end(run_to_end(*run));
}

int run(int argc, char** argv) {
    CommandLine line;
    int status = 0;
    GifSettings settings;
    if (!line.read(argc, argv, Help, &status) || !read_settings(line, &settings, &status)) return status;
    const std::string image = picture_path(line.operand(0), line.operand(1), ".gif");
    // The screen and the frame kept beside it are large: made once, before the run.
    const auto screen = std::make_unique<Screen>();
    const auto output = std::make_unique<GifOutput>(*screen, image.c_str(), line.operand(0, "kospel.dat"), settings);
    output->file().watch(&Cleanup);
    if (needs_pace(settings)) return run_paced(line, *output, settings);
    const auto run = make_run(*output);
    start_run(*run, line.source());
    return report_end(run_to_end(*run));
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) {
    kospel::open_closed_standard_descriptors();
    return kospel::run(argc, argv);
}
