// kospelsvg: the interpreter with no window, writing the drawing as an SVG
// picture. `kospelsvg SOURCE [IMAGE]` runs the program without waiting for
// keys and writes IMAGE, or the source's name with its extension replaced by
// .svg, or kospel.svg when no source is named (kospel.dat is then read).
#include <cstdio>
#include <cstring>
#include <string>

#include "draw/image_name.h"
#include "draw/svg_output.h"
#include "frame/run_sequence.h"
#include "platform/standard_descriptors.h"

namespace kospel {
namespace {

int run(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(
            "Usage: kospelsvg [SOURCE [IMAGE]]\n"
            "Runs a kospel program without a window and writes the drawing as an SVG\n"
            "picture of 640x480 to IMAGE, or to SOURCE with its extension replaced by\n"
            ".svg (kospel.dat and kospel.svg without a SOURCE).\n"
            "\n"
            "  --help      show this and end\n"
            "  --version   show the version and end\n",
            stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("kospelsvg " KOSPEL_VERSION);
        return 0;
    }
    const std::string image = argc >= 3 ? argv[2] : argc == 2 ? image_name_for(argv[1], ".svg") : "kospel.svg";
    SvgOutput output(image.c_str(), argc >= 2 ? argv[1] : "kospel.dat");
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
