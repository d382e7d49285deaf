// Save SVG and Save GIF: the program run once more, at once and with no one
// watching, into a picture file of the module's memory file system, written
// by the same outputs as kospelsvg's and kospelgif's. The page reads the file
// back and offers it for download.
#include <emscripten.h>

#include "draw/gif_output.h"
#include "draw/gif_pace.h"
#include "draw/screen.h"
#include "draw/svg_output.h"
#include "frame/run_sequence.h"
#include "platform/clock.h"

namespace kospel {
namespace {

// Static: the screen and the frame the GIF keeps beside it are large.
Screen PictureScreen;
SvgOutput Svg("/tmp/kospel.svg", nullptr, "kospel.kos");
GifOutput Gif(PictureScreen, "/tmp/kospel.gif", nullptr, GifSettings{});
RunEnd PictureEnd = {0, nullptr, {0, 0}};

// The animation at the pace kospelgif gives it by default: the drawing is
// counted by a first run with the seed of the second.
RunEnd run_animation(const unsigned char* bytes, std::size_t size) {
    const RunOptions options{.fixed_seed = true, .seed = static_cast<uint16_t>(clock_seconds() & 0xFFFF)};
    DrawingCount count;
    const RunEnd counted = run_source_text(bytes, size, count, options);
    if (!count.loaded()) return counted;
    Gif.set_settings(paced_settings(GifSettings{}, count.events()));
    return run_source_text(bytes, size, Gif, options);
}

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// Runs the program text into /tmp/kospel.svg (kind 0) or /tmp/kospel.gif (kind 1)
// and returns the exit status; after status 1 there is no file.
EMSCRIPTEN_KEEPALIVE int kospel_picture(const unsigned char* bytes, int size, int kind) {
    PictureEnd = kind == 0 ? run_source_text(bytes, static_cast<std::size_t>(size), Svg)
                           : run_animation(bytes, static_cast<std::size_t>(size));
    return PictureEnd.status;
}

// The message of the last picture run that ended with status 1.
EMSCRIPTEN_KEEPALIVE const char* kospel_picture_message() {
    return PictureEnd.message != nullptr ? PictureEnd.message : "";
}

}  // extern "C"
