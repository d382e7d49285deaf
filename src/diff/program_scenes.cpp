// Judging a program's scenes and noting how its run ended.
#include "diff/program_scenes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "diff/requirements.h"
#include "frame/source_place.h"

namespace kospel {

namespace {

// A text longer than the buffer is cut to capacity - 1 characters and still ends in a null;
// passing it through "%s" keeps a percent sign in it from being read as a format.
void copy_text(char* out, std::size_t capacity, const std::string& text) {
    std::snprintf(out, capacity, "%s", text.c_str());
}

}  // namespace

// Holds the new scene back instead of judging it at once, since only the next differing scene or
// the end of the run tells whether it counts. The held one must be compared before take overwrites
// the buffer they share.
void ProgramScenes::wait_scene(const Screen& screen, const PaintRecorder& recorder) {
    // Without a WAIT in the reference only the end counts: a program's
    // WAITs are then its own affair.
    if (verdict_.expected_scenes <= 1) return;
    if (waiting_ && shows(*j_.scene, screen)) return;
    if (waiting_) compare_waiting();
    recorder.take(screen, *j_.scene);
    waiting_ = true;
}

// Counts the held scene even when no reference WAIT is left for it. With stored at 4, slots 0 to 2
// are WAITs and slot 3 the end, so a fourth WAIT raises waits_ to 4 but is compared with nothing.
void ProgramScenes::compare_waiting() {
    waiting_ = false;
    const int scene = waits_++;
    if (scene < j_.stored - 1) compare(scene, scene + 1, true, true);
}

void ProgramScenes::last_scene(const Screen& screen, const PaintRecorder& recorder, bool finished) {
    // A last WAIT that already shows the end is the end, unless it is the
    // WAIT that makes the program wait as often as the reference: then its
    // scene is held to the reference's at that WAIT, as it would be without
    // the end's.
    if (waiting_ && (!shows(*j_.scene, screen) || waits_ + 2 == verdict_.expected_scenes)) compare_waiting();
    // A held WAIT not compared above is dropped here uncounted, its picture being judged once, as
    // the end.
    waiting_ = false;
    recorder.take(screen, *j_.scene);
    const int final_slot = j_.stored - 1;
    // A run cut short is held to the scene it was due to show next: stopped after one counted
    // WAIT, it meets slot 1, or the end's slot if that comes sooner.
    last_reference_ = finished ? final_slot : std::min(waits_, final_slot);
    compare(last_reference_, waits_ + 1, false, finished);
}

// The saved copy is used only when the first failure came at a WAIT; a failure at the end is still
// in the working buffer.
const Scene& ProgramScenes::reference_scene() const {
    return j_.reference[verdict_.scene_fails && saved_ ? saved_reference_ : last_reference_];
}

const Scene& ProgramScenes::program_scene() const { return verdict_.scene_fails && saved_ ? *j_.saved : *j_.scene; }

void ProgramScenes::compare(int reference, int number, bool at_wait, bool shown) {
    SceneOutcome& outcome = verdict_.outcomes[reference];
    if (shown) {
        outcome.shown = true;
        if (j_.judging->shapes)
            outcome.shapes = j_.comparer->compare(j_.reference[reference], *j_.scene, j_.tolerance, Colours::Ignored);
    }
    // Runs after the shapes comparison, so the comparer's marks are left as the colours' ones.
    const SceneComparison p = j_.comparer->compare(j_.reference[reference], *j_.scene, j_.tolerance);
    if (shown) outcome.picture = p;
    verdict_.expected_drawn += p.expected_drawn;
    verdict_.actual_drawn += p.actual_drawn;
    verdict_.missing += p.missing;
    verdict_.extra += p.extra;
    verdict_.largest_group = std::max(verdict_.largest_group, p.largest_group);
    drew_ = drew_ || p.actual_drawn > 0;
    share_sum_ += scene_share(p);
    // The sums above take in every compared scene, but the picture and its number stay at the
    // first failing scene, or at the latest one while none fails.
    if (verdict_.scene_fails) return;
    verdict_.picture = p;
    verdict_.scene = number;
    if (!scene_fails(p, *j_.judging)) return;
    verdict_.scene_fails = true;
    if (at_wait) {
        // The next take reuses the working buffer, so the failing scene is copied out now.
        std::memcpy(j_.saved, j_.scene, sizeof(Scene));
        saved_ = true;
        saved_reference_ = reference;
    }
}

void note_ending(const CheckedRun& run, const unsigned char* bytes, std::size_t size, Verdict& verdict) {
    verdict.status = run.end.status;
    verdict.step_limit = run.step_limit;
    verdict.time_limit = run.time_limit;
    verdict.steps = run.steps;
    if (run.end.status != 0) copy_text(verdict.message, sizeof verdict.message, run.message);
    if (run.offset >= 0) {
        const SourcePlace place = source_place_of(bytes, size, run.offset);
        verdict.has_place = true;
        verdict.line = place.line;
        verdict.column = place.column;
    }
    if (run.trace_offset >= 0) {
        const SourcePlace place = source_place_of(bytes, size, run.trace_offset);
        verdict.trace_has_place = true;
        verdict.trace_program_line = place.line;
        verdict.trace_program_column = place.column;
    }
}

void note_scenes(ProgramScenes& scenes, const CheckedRun& run, const Screen& screen, const PaintRecorder& recorder,
                 const CommandEntry* commands, Verdict& verdict) {
    verdict.uses = uses_of(run.loaded.data(), static_cast<int>(run.loaded.size()), commands);
    // Must come before waits(), drew() and share_sum() are read, as it may still count a held WAIT
    // and always adds the end's share.
    scenes.last_scene(screen, recorder, run.end.status == 0);
    verdict.compared = true;
    verdict.actual_scenes = scenes.waits() + 1;
    verdict.draws_nothing = !scenes.drew();
    // Scenes lacking or in excess add no share yet widen the divisor: shares summing to 2 against
    // 4 expected scenes give 0.5. The divisor is at least 1, as the end always counts.
    verdict.picture_share = scenes.share_sum() / std::max(verdict.expected_scenes, verdict.actual_scenes);
}

std::string scene_label(const Verdict& v) {
    if (v.time_limit || v.step_limit) return "unfinished";
    if (v.status != 0) return "an error";
    if (v.expected_scenes == 1 && v.actual_scenes == 1) return "";
    // The end carries the number actual_scenes, so a lower one is a WAIT: of 3 scenes, 2 gives "at
    // wait 2" and 3 "at the end".
    if (v.scene < v.actual_scenes) return "at wait " + std::to_string(v.scene);
    return "at the end";
}

}  // namespace kospel
