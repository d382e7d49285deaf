// kospelsvg: the interpreter with no window, writing the drawing as an SVG
// picture. `kospelsvg SOURCE [IMAGE]` runs the program without waiting for
// keys and writes IMAGE, or the source's name with its extension replaced by
// .svg, or kospel.svg when no source is named (kospel.dat is then read).
#include <cstring>
#include <string>

#include "draw/image_name.h"
#include "draw/svg_output.h"
#include "frame/run_sequence.h"
#include "platform/interrupt_cleanup.h"
#include "platform/standard_descriptors.h"
#include "programs/command_line.h"

namespace kospel {
namespace {

constexpr ProgramHelp Help{"kospelsvg", "[FILE [IMAGE]]",
                           "Runs a kospel turtle-graphics program without a window and writes the drawing\n"
                           "as an SVG picture of 640x480: IMAGE, or FILE with .svg for its extension."};

int run(int argc, char** argv) {
    CommandLine line;
    int status = 0;
    if (!line.read(argc, argv, Help, &status)) return status;
    const std::string image = picture_path(line.operand(0), line.operand(1), ".svg");
    RemovedOnInterrupt cleanup;  // outlives the output, which tells it of its file
    const char* source = line.operand(0, "kospel.dat");
    const char* slash = std::strrchr(source, '/');
    SvgOutput output(image.c_str(), source, slash != nullptr ? slash + 1 : source);
    output.file().watch(&cleanup);
    const auto run = make_run(output);
    start_run(*run, line.source());
    return report_end(run_to_end(*run));
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) {
    kospel::open_closed_standard_descriptors();
    return kospel::run(argc, argv);
}
