// kospelpng: the interpreter drawing on the same screen with no window, for
// machines without a display. `kospelpng SOURCE [IMAGE]` runs the program
// without waiting for keys and writes the final screen as a PNG: IMAGE, or
// the source's name with its extension replaced by .png, or kospel.png when
// no source is named (kospel.dat is then read). The image replaces the file
// at its path only once it is complete, and never the source itself.
#include <memory>
#include <string>

#include "draw/atomic_file.h"
#include "draw/draw_output.h"
#include "draw/image_display.h"
#include "draw/png_writer.h"
#include "draw/screen.h"
#include "frame/run_sequence.h"
#include "platform/standard_descriptors.h"
#include "programs/command_line.h"

namespace kospel {
namespace {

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

// The program's file, which its image may not overwrite.
const char* SourcePath = "kospel.dat";

// Static, like the screen: the file keeps fixed room for its names.
AtomicFile ImageFile;

bool write_png_file(const char* path, const Screen& screen, const char** reason) {
    if (!ImageFile.open(path, reason, SourcePath)) return false;
    if (!write_png(ImageFile, screen, reason)) {
        ImageFile.discard();
        return false;
    }
    return ImageFile.commit(reason);
}

constexpr ProgramHelp Help{"kospelpng", "[FILE [IMAGE]]",
                           "Runs a kospel turtle-graphics program without a window and writes its final\n"
                           "screen as a PNG image: IMAGE, or FILE with .png for its extension."};

int run(int argc, char** argv) {
    int status = 0;
    if (answered_option(argc, argv, Help, &status)) return status;
    if (argc >= 2) SourcePath = argv[1];
    const std::string image = argc >= 3 ? argv[2] : argc == 2 ? image_name_for(argv[1]) : "kospel.png";
    ImageDisplay display(image.c_str(), write_png_file);
    const auto screen = std::make_unique<Screen>();
    DrawOutput output(*screen, display);
    const auto run = make_run(output);
    start_run(*run, argc >= 2 ? file_source(argv[1]) : default_source());
    return report_end(run_to_end(*run));
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) {
    kospel::open_closed_standard_descriptors();
    return kospel::run(argc, argv);
}
