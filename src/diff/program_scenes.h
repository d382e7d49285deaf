// Judging a program's run against a reference's scenes, as kospeldiff does
// it wherever the run takes place: each scene the program shows at a WAIT
// compared with the reference's as it comes, the scene where the run ended
// last, and the verdict's facts of how the run ended and what its text uses.
// A worker process of kospeldiff and the page's check in the browser both
// judge through here, so that the two say the same of the same program.
#pragma once

#include <cstddef>
#include <string>

#include "diff/check_run.h"
#include "diff/picture.h"
#include "diff/scene.h"
#include "diff/verdict.h"

namespace kospel {

// What judging a program's scenes reads and where it works. The buffers and
// the reference's scenes belong to the caller and outlive the judging.
struct SceneJudging {
    SceneComparer* comparer;
    Scene* scene;            // where the program's scene is taken to be compared
    Scene* saved;            // where the first failing scene at a WAIT is kept
    const Scene* reference;  // the reference's scenes: its first WAITs', then its end's
    int stored;              // how many reference holds, its end's among them
    int tolerance;           // pixels, see SceneComparer
    const Judging* judging;  // how a scene's comparison fails
};

// A program's scenes, compared with the reference's as they come, into the
// verdict's picture facts. The verdict's expected_scenes is the reference's
// count of scenes (its WAITs and its end), set before the run. A WAIT that
// shows what the scene before it showed is not a scene: a scene at a WAIT
// is compared once the next that differs comes, and a last WAIT that
// already shows the end is the end unless the reference waits as often as
// the program with it.
class ProgramScenes : public SceneWatcher {
public:
    ProgramScenes(const SceneJudging& judging, Verdict& verdict) : j_(judging), verdict_(verdict) {}

    void wait_scene(const Screen& screen, const PaintRecorder& recorder) override;

    // The scene where the run ended, whichever way.
    void last_scene(const Screen& screen, const PaintRecorder& recorder, bool finished);

    int waits() const { return waits_; }
    double share_sum() const { return share_sum_; }
    bool drew() const { return drew_; }
    // The reference's scene and the program's that the verdict describes.
    const Scene& reference_scene() const;
    const Scene& program_scene() const;

private:
    void compare(int reference, int number, bool at_wait, bool shown);
    void compare_waiting();

    SceneJudging j_;
    Verdict& verdict_;
    int waits_ = 0;
    double share_sum_ = 0;
    bool drew_ = false;
    bool saved_ = false;
    bool waiting_ = false;  // scene holds a WAIT's scene not yet compared
    int saved_reference_ = 0;
    int last_reference_ = 0;
};

// How the checked run of the program text ended: its status, the limit that
// stopped it, its steps, its error's message and its place (and that of its
// first differing trace line) as a line and a column of the text.
void note_ending(const CheckedRun& run, const unsigned char* bytes, std::size_t size, Verdict& verdict);

// Once the run has ended, the screen and the recorder holding where it
// stands: its last scene judged, and what its text uses, how many scenes it
// showed, whether it drew at all and how much of the ink matched.
void note_scenes(ProgramScenes& scenes, const CheckedRun& run, const Screen& screen, const PaintRecorder& recorder,
                 const CommandEntry* commands, Verdict& verdict);

// Which scene the picture of a verdict's differences shows, short enough to
// stand beside its legend: "at wait 2", "at the end", "unfinished", or
// nothing for a run of one scene.
std::string scene_label(const Verdict& verdict);

}  // namespace kospel
