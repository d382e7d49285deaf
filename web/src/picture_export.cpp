// Save SVG and Save GIF: the program run once more, at once and with no one
// watching, into a picture file of the module's memory file system, written
// by the same outputs as kospelsvg's and kospelgif's. The page reads the file
// back and offers it for download.
#include <emscripten.h>

#include "draw/gif_output.h"
#include "draw/screen.h"
#include "draw/svg_output.h"
#include "frame/run_sequence.h"

namespace kospel {
namespace {

// Static: the screen and the frame the GIF keeps beside it are large.
Screen PictureScreen;
SvgOutput Svg("/tmp/kospel.svg");
GifOutput Gif(PictureScreen, "/tmp/kospel.gif", GifSettings{});
RunEnd PictureEnd = {0, nullptr, {0, 0}};

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// Runs the program text into /tmp/kospel.svg (kind 0) or /tmp/kospel.gif (kind 1)
// and returns the exit status; after status 1 there is no file.
EMSCRIPTEN_KEEPALIVE int kospel_picture(const unsigned char* bytes, int size, int kind) {
    Output& output = kind == 0 ? static_cast<Output&>(Svg) : static_cast<Output&>(Gif);
    PictureEnd = run_source_text(bytes, static_cast<std::size_t>(size), output);
    return PictureEnd.status;
}

// The message of the last picture run that ended with status 1.
EMSCRIPTEN_KEEPALIVE const char* kospel_picture_message() {
    return PictureEnd.message != nullptr ? PictureEnd.message : "";
}

}  // extern "C"
