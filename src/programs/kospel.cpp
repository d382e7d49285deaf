// kospel: the interpreter drawing in a window. The window is titled with the
// program's file name, shows the drawing as it goes, and stays until a key.
#include <cstring>

#include "draw/draw_output.h"
#include "draw/screen.h"
#include "frame/run_sequence.h"
#include "platform/sdl_display.h"

namespace kospel {
namespace {

// Static: the screen's pixels are large, and nothing is allocated for a run.
Screen DrawingScreen;

const char* file_name_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

int run(int argc, char** argv) {
    SdlDisplay display(file_name_of(argc >= 2 ? argv[1] : "kospel.dat"));
    DrawOutput output(DrawingScreen, display);
    return run_sequence(argc, argv, output);
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) { return kospel::run(argc, argv); }
