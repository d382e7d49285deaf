// Save SVG and Save GIF: the program run once more, at once and with no one
// watching, into a picture file of the module's memory file system, written
// by the same outputs as kospelsvg's and kospelgif's. The page reads the file
// back and offers it for download.
#include <emscripten.h>

#include <memory>

#include "draw/gif_output.h"
#include "draw/gif_pace.h"
#include "draw/screen.h"
#include "draw/svg_output.h"
#include "frame/run_sequence.h"
#include "platform/clock.h"

namespace kospel {
namespace {

// The last picture run's message lives as long as its run; an animation's
// first run counts its drawing, for the pace kospelgif gives it by default.
struct PictureRun {
    std::unique_ptr<Run> counting;
    std::unique_ptr<Run> run;
    RunEnd end = {0, nullptr, {0, 0}};
};

PictureRun& latest() {
    static const auto made = std::make_unique<PictureRun>();
    return *made;
}

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// Runs the program text into /tmp/kospel.svg (kind 0) or /tmp/kospel.gif (kind 1)
// and returns the exit status; after status 1 there is no file.
EMSCRIPTEN_KEEPALIVE int kospel_picture(const unsigned char* bytes, int size, int kind) {
    // The screen and the frame the GIF keeps beside it are large: made for
    // the picture, before its run.
    static const auto screen = std::make_unique<Screen>();
    static SvgOutput svg("/tmp/kospel.svg", nullptr, "kospel.kos");
    static GifOutput gif(*screen, "/tmp/kospel.gif", nullptr, GifSettings{});
    static DrawingCount count;
    const Source source = memory_source(bytes, static_cast<std::size_t>(size));
    PictureRun& picture = latest();
    picture.run.reset();
    picture.counting.reset();
    RunOptions options{};
    if (kind == 1) {
        options = RunOptions{.fixed_seed = true, .seed = static_cast<uint16_t>(clock_seconds() & 0xFFFF)};
        picture.counting = make_run(count);
        start_run(*picture.counting, source, options);
        picture.end = run_to_end(*picture.counting);
        if (!count.loaded()) return picture.end.status;
        gif.set_settings(paced_settings(GifSettings{}, count.events()));
    }
    Output& output = kind == 0 ? static_cast<Output&>(svg) : static_cast<Output&>(gif);
    picture.run = make_run(output);
    start_run(*picture.run, source, options);
    picture.end = run_to_end(*picture.run);
    return picture.end.status;
}

// The message of the last picture run that ended with status 1.
EMSCRIPTEN_KEEPALIVE const char* kospel_picture_message() {
    return latest().end.message != nullptr ? latest().end.message : "";
}

}  // extern "C"
