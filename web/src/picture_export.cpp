// Save SVG and Save GIF: the run shown, replayed with its seed up to the step
// shown (or a program run to its end), with no one watching, into a picture
// file of the module's memory file system, written by the same outputs as
// kospelsvg's and kospelgif's. The worker's script advances it a slice at a
// time, so that it can tell how far it has come and be cancelled; the page
// then reads the file back and offers it for download. An animation is
// first counted, as kospelgif counts it, by a run of the same steps with the
// same seed that draws nothing: its pace follows the drawing's length.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "draw/gif_output.h"
#include "draw/gif_pace.h"
#include "draw/screen.h"
#include "draw/svg_output.h"
#include "frame/run_sequence.h"

namespace kospel {
namespace {

// The picture's run; its message lives as long as its run.
struct PictureRun {
    std::unique_ptr<Screen> screen = std::make_unique<Screen>();
    SvgOutput svg{"/tmp/kospel.svg", nullptr, "kospel.kos"};
    GifOutput gif{*screen, "/tmp/kospel.gif", nullptr, GifSettings{}};
    DrawingCount count;
    Output* output = nullptr;
    std::unique_ptr<Run> run;
    std::unique_ptr<Run> counting;  // an animation's first run, while it counts
    uint64_t counted_steps = 0;     // the steps the count took, once it is done
    RunOptions options;
    std::string program;
    RunEnd end = {0, nullptr, {0, 0}};
};

Source program_source(const PictureRun& p) {
    return memory_source(reinterpret_cast<const unsigned char*>(p.program.data()), p.program.size());
}

// Runs a run on, every WAIT answered at once, until it has taken the step
// until, has ended, or has taken steps more. Returns 0 when it has
// finished, 2 when it is to go on, 3 when it failed, 5 when it stands at
// until.
int advance(Run& run, uint64_t until, uint64_t steps) {
    const uint64_t stop_at = std::min(until, run.steps_taken + steps);
    run_to_step(run, stop_at);
    if (run.ended) return static_cast<int>(run.last_stop);
    // The run may end without another step: the text has run out.
    if (run.steps_taken >= until) return 5;
    return 2;
}

PictureRun& picture() {
    static const auto made = std::make_unique<PictureRun>();
    return *made;
}

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// Starts the program text (copied) into /tmp/kospel.svg (kind 0) or
// /tmp/kospel.gif (kind 1), with RAND's seed. Returns 1 when it has failed
// already (kospel_picture_message tells why), else 0.
EMSCRIPTEN_KEEPALIVE int kospel_picture_start(const unsigned char* bytes, int size, int kind, int seed) {
    PictureRun& p = picture();
    p.output = kind == 0 ? static_cast<Output*>(&p.svg) : static_cast<Output*>(&p.gif);
    p.program.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    p.end = RunEnd{0, nullptr, {0, 0}};
    if (!p.run) p.run = make_run(*p.output);
    set_output(*p.run, *p.output);
    p.options = RunOptions{};
    p.options.fixed_seed = true;
    p.options.seed = static_cast<uint16_t>(seed);
    p.counting.reset();
    p.counted_steps = 0;
    if (kind == 1) {
        // Counted first; the drawing run starts once the count is done.
        p.counting = make_run(p.count);
        start_run(*p.counting, program_source(p), p.options);
        if (!p.counting->ended) return 0;
        p.counting.reset();
    }
    start_run(*p.run, program_source(p), p.options);
    if (!p.run->ended) return 0;
    p.end = end_run(*p.run);
    return 1;
}

// Runs on, every WAIT answered at once, until the run has taken the step
// until, has ended, or has taken steps more. Returns 0 when it has finished,
// 2 when it is to go on, 3 when it failed, 5 when it stands at until. An
// animation's count goes first, as far as the drawing will.
EMSCRIPTEN_KEEPALIVE int kospel_picture_advance(double until, double steps) {
    PictureRun& p = picture();
    const auto target = static_cast<uint64_t>(until);
    if (p.counting) {
        if (advance(*p.counting, target, static_cast<uint64_t>(steps)) == 2) return 2;
        p.counted_steps = p.counting->steps_taken;
        p.gif.set_settings(paced_settings(GifSettings{}, p.count.events()));
        p.counting.reset();
        start_run(*p.run, program_source(p), p.options);
        if (p.run->ended) return static_cast<int>(p.run->last_stop);
        return 2;
    }
    return advance(*p.run, target, static_cast<uint64_t>(steps));
}

// How far the picture has come, in steps: an animation's two runs each
// count for half.
EMSCRIPTEN_KEEPALIVE double kospel_picture_steps() {
    const PictureRun& p = picture();
    if (p.counting) return static_cast<double>(p.counting->steps_taken) / 2;
    if (p.output == &p.gif) return static_cast<double>(p.counted_steps + p.run->steps_taken) / 2;
    return static_cast<double>(p.run->steps_taken);
}

// Writes the file: after a run that has finished, as kospelsvg and kospelgif
// end theirs; after one stopped at a step, the picture as it stands then.
// Returns the exit status; after 1 there is no file.
EMSCRIPTEN_KEEPALIVE int kospel_picture_finish() {
    PictureRun& p = picture();
    Run& run = *p.run;
    if (run.ended) {
        p.end = end_run(run);
        return p.end.status;
    }
    try {
        p.output->finish();
        p.output->flush();
    } catch (const FatalError& error) {
        fail_run(run, error);
        p.end = end_run(run);
        return p.end.status;
    }
    return 0;
}

// The message of the last picture run that ended with status 1.
EMSCRIPTEN_KEEPALIVE const char* kospel_picture_message() {
    return picture().end.message != nullptr ? picture().end.message : "";
}

}  // extern "C"
