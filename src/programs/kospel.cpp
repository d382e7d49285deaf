// kospel: the interpreter drawing in a window. The window is titled with the
// program's file name, shows the drawing as it goes, and stays until a key.
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/messages.h"
#include "draw/display_driver.h"
#include "draw/draw_output.h"
#include "draw/screen.h"
#include "frame/run_sequence.h"
#include "platform/sdl_display.h"
#include "platform/standard_descriptors.h"
#include "platform/standard_error.h"
#include "programs/command_line.h"

namespace kospel {
namespace {

const char* file_name_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// The line after "Must have a VGA", for whoever meets it without a display.
constexpr const char* NoDisplayHint = "No display was found; kospelpng writes the picture to a PNG file instead.";

// Standard error when the display does not answer, as the run would leave it.
char NoAnswer[160];

// Steps the run takes between two turns of the window, where it shows the
// drawing and answers its user: many, so that a turn costs nothing beside
// them; few enough that even steps that draw large figures leave the window
// a turn every few milliseconds.
constexpr uint64_t StepsBetweenTurns = 1024;

constexpr ProgramHelp Help{"kospel", "[FILE]",
                           "Runs a kospel turtle-graphics program and draws it in a window, which stays\n"
                           "until a key is pressed in it."};

int run(int argc, char** argv) {
    CommandLine line;
    int status = 0;
    if (!line.read(argc, argv, Help, &status)) return status;
    std::snprintf(NoAnswer, sizeof NoAnswer, "\n%s\n%s", Messages::NoDisplay, NoDisplayHint);
    SdlDisplay display(file_name_of(line.operand(0, "kospel.dat")), NoAnswer);
    const auto screen = std::make_unique<Screen>();
    DrawOutput output(*screen, display);
    const auto run = make_run(output);
    start_run(*run, line.source());
    drive_display(*run, display, *screen, StepsBetweenTurns);
    status = report_end(end_run(*run));
    if (status != 0 && display.found_none()) write_error_line(NoDisplayHint);
    return status;
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) {
    kospel::open_closed_standard_descriptors();
    return kospel::run(argc, argv);
}
