// kospelpng: the interpreter drawing on the same screen with no window, for
// machines without a display. `kospelpng SOURCE [IMAGE]` runs the program
// without waiting for keys and writes the final screen as a PNG: IMAGE, or
// the source's name with its extension replaced by .png, or kospel.png when
// no source is named (kospel.dat is then read).
#include <cstdio>
#include <string>

#include "commands/draw_output.h"
#include "frame/fatal_error.h"
#include "frame/run_sequence.h"
#include "platform/display.h"
#include "platform/png_writer.h"
#include "platform/screen.h"

namespace {

Screen DrawingScreen;

// Room for a path as long as the system allows, with the reason beside it.
char ImageMessage[4352];

// A display that nobody watches: keys are never waited for, and the end of
// the run writes the picture.
class ImageDisplay : public Display {
public:
    explicit ImageDisplay(const char* path) : path_(path) {}

    bool open() override { return true; }
    void close() override {}
    void update(const Screen&) override {}
    void wait_for_key(const Screen&) override {}

    void finish(const Screen& screen) override {
        const char* reason = nullptr;
        if (write_png_image(path_, screen, &reason)) return;
        std::snprintf(ImageMessage, sizeof ImageMessage, "Cannot write image '%s': %s", path_, reason);
        fatal_error(ImageMessage);
    }

private:
    const char* path_;
};

// The source's name with the extension of its last component replaced by
// .png. A source that is itself a .png file gets .png added instead, so the
// image never overwrites it.
std::string image_name_for(const std::string& source) {
    const std::size_t slash = source.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = source.rfind('.');
    if (dot == std::string::npos || dot <= base) return source + ".png";
    if (source.compare(dot, std::string::npos, ".png") == 0) return source + ".png";
    return source.substr(0, dot) + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    std::string image = argc >= 3 ? argv[2] : argc == 2 ? image_name_for(argv[1]) : "kospel.png";
    ImageDisplay display(image.c_str());
    DrawOutput output(DrawingScreen, display);
    return run_sequence(argc, argv, output);
}
