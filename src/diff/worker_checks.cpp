// The workers' checks.
#include "diff/worker_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "diff/causes.h"
#include "diff/check_run.h"
#include "diff/difference_image.h"
#include "diff/program_file.h"
#include "diff/program_scenes.h"
#include "diff/requirements.h"
#include "diff/thumbnail.h"
#include "diff/trace_compare.h"
#include "frame/run_sequence.h"
#include "platform/stdout_sink.h"

namespace kospel {

namespace {

// Text too long for the field is cut to fit and still ends in a zero. It is passed as an argument,
// not as the format, so a percent sign in a file name stays as it is.
void copy_text(char* out, std::size_t capacity, const std::string& text) {
    std::snprintf(out, capacity, "%s", text.c_str());
}

bool read_into(const std::string& path, std::vector<unsigned char>& bytes, Verdict& verdict) {
    std::string reason;
    if (read_program_file(path, bytes, &reason)) return true;
    verdict.read_failed = true;
    copy_text(verdict.message, sizeof verdict.message, reason);
    return false;
}

// Runs the program and notes how it ended.
CheckedRun run_into(CheckContext& c, const std::vector<unsigned char>& bytes, const CheckHooks& hooks,
                    Verdict& verdict) {
    const Judging& j = c.settings.judging;
    CheckedRun run = check_run(bytes.data(), bytes.size(), c.screen, c.recorder, hooks, c.settings.seed,
                               RunLimits{j.max_steps, j.timeout});
    // Needs the program's bytes as well as the run; callers read the status from the verdict
    // afterwards.
    note_ending(run, bytes.data(), bytes.size(), verdict);
    return run;
}

// The reference's trace is kept in memory for every worker to compare with;
// a reference that loops while it traces would fill the memory before its
// time limit stops it, so its trace is bounded.
constexpr uint64_t MaxReferenceTrace = uint64_t{256} << 20;

// Passes text on to another sink until the total goes over the bound, then refuses every write. It
// keeps only a reference, so the other sink must outlive it.
class BoundedSink : public TextSink {
public:
    explicit BoundedSink(TextSink& sink) : sink_(sink) {}

    // Counted before it is passed on, so the write that would cross the bound is refused whole and
    // nothing of it is stored.
    bool write(const char* text, std::size_t length) override { return count(length) && sink_.write(text, length); }

    bool too_long() const { return too_long_; }

private:
    bool count(std::size_t length) {
        written_ += length;
        // Once set it stays set. A trace of exactly 268435456 bytes still passes; one byte more
        // does not.
        too_long_ = too_long_ || written_ > MaxReferenceTrace;
        return !too_long_;
    }

    TextSink& sink_;
    uint64_t written_ = 0;
    bool too_long_ = false;
};

// Goes on after a short write and repeats one interrupted by a signal. A write of nothing counts
// as failure, since trying again could loop for ever.
bool write_whole(int descriptor, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(descriptor, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The reference's scenes, written to their memory file as they come. A WAIT
// that shows what the scene before it showed is not a scene, and a last WAIT
// that shows the end is the end: a program is held to what its learner sees
// change.
class ReferenceScenes : public SceneWatcher {
public:
    ReferenceScenes(CheckContext& c, int memory) : c_(c), memory_(memory) {}

    void wait_scene(const Screen& screen, const PaintRecorder& recorder) override {
        // Until the first WAIT is taken the buffer is uninitialized, so taken_ must be tested
        // before it is compared.
        if (taken_ && shows(c_.scene(), screen)) return;
        taken_ = true;
        // Stores the first 63 WAITs and keeps the last of the 64 places for the end. With 70 WAITs
        // all 70 are counted, but only those 63 and the end are written.
        last_stored_ = waits_++ < MaxScenes - 1;
        // Taken even when it is not stored, because the next WAIT and the end are compared with
        // it.
        recorder.take(screen, c_.scene());
        if (last_stored_) write_scene();
    }

    // The end's scene, the last.
    bool store_end(const Screen& screen, const PaintRecorder& recorder) {
        if (taken_ && shows(c_.scene(), screen)) {
            // The last WAIT becomes the end and is no longer counted. If it was stored, the file
            // already closes with it; if it was beyond the 63, it is written now, so the file's
            // last scene is the end's either way.
            --waits_;
            if (last_stored_) return written_;
        }
        recorder.take(screen, c_.scene());
        write_scene();
        return written_;
    }

    int waits() const { return waits_; }

private:
    // After one failure nothing more is written: a scene cut short would shift all those after it,
    // which are found by their size. The failure is reported by store_end.
    void write_scene() { written_ = written_ && write_whole(memory_, &c_.scene(), sizeof(Scene)); }

    CheckContext& c_;
    int memory_;
    int waits_ = 0;
    bool taken_ = false;        // c_.scene() holds the last WAIT's scene
    bool last_stored_ = false;  // and it was written
    bool written_ = true;
};

std::string report_path(const std::string& folder, const char* kind, const std::string& name) {
    return folder + "/" + kind + "/" + name + ".png";
}

// A program's picture in the report, and its thumbnail beside the others.
bool write_report_pair(CheckContext& c, const char* kind, const std::string& name, int width, int height,
                       std::string* path, std::string* reason) {
    *path = report_path(c.settings.report, kind, name);
    // With the report in "out", the picture "a" of kind "pictures" goes to out/pictures/a.png and
    // its thumbnail to out/thumbnails/pictures/a.png.
    return write_report_picture(c, *path, report_path(c.settings.report + "/thumbnails", kind, name), width, height,
                                reason);
}

void note_image_error(Verdict& verdict, const std::string& path, const std::string& reason) {
    // The first error is kept; later ones don't replace it.
    if (verdict.image_error[0] == '\0')
        copy_text(verdict.image_error, sizeof verdict.image_error, "cannot write '" + path + "': " + reason);
}

// The pictures a program's check leaves: the difference picture asked for,
// and the report's two.
void write_pictures(CheckContext& c, const ProgramScenes& scenes, const Program& program, const std::string& image,
                    Verdict& verdict) {
    const CheckerSettings& s = c.settings;
    // Judged as the checker will judge it once the record has arrived.
    verdict.reported = true;
    const bool passed = result_of(verdict, s.judging) == Result::Pass;
    std::string reason;
    if (!s.report.empty()) {
        // The program's picture and the difference picture share the one rgb() buffer, so this one
        // has to be written out before the other is made.
        scene_rgb(scenes.program_scene(), c.rgb());
        std::string path;
        verdict.wrote_picture =
            write_report_pair(c, "pictures", program.name, ScreenWidth, ScreenHeight, &path, &reason);
        if (!verdict.wrote_picture) note_image_error(verdict, path, reason);
    }
    // A pass leaves no difference picture, even when one was asked for.
    if (passed || (image.empty() && s.report.empty())) return;
    // Compared again because the marks used for the image must belong to these two scenes, not to
    // whichever pair the comparer saw last.
    const SceneComparison p = c.comparer.compare(scenes.reference_scene(), scenes.program_scene(), s.tolerance);
    make_difference_image(scenes.reference_scene(), scenes.program_scene(), c.comparer.marks(), p,
                          s.judging.hide_reference, scene_label(verdict), c.rgb());
    if (!image.empty() &&
        !write_picture_file(image, DifferenceWidth, DifferenceHeight, c.rgb(), c.protected_files, &reason))
        note_image_error(verdict, image, reason);
    if (!s.report.empty()) {
        std::string path;
        verdict.wrote_differences =
            write_report_pair(c, "differences", program.name, DifferenceWidth, DifferenceHeight, &path, &reason);
        if (!verdict.wrote_differences) note_image_error(verdict, path, reason);
    }
}

}  // namespace

bool write_report_picture(CheckContext& c, const std::string& path, const std::string& thumbnail, int width, int height,
                          std::string* reason) {
    if (!write_picture_file(path, width, height, c.rgb(), c.protected_files, reason)) return false;
    // The thumbnail has its own buffer and is made only once the picture itself is written. If the
    // thumbnail fails the result is false, though the picture stays on disk.
    make_thumbnail(c.rgb(), width, height, c.thumbnail());
    if (write_picture_file(thumbnail, thumbnail_side(width), thumbnail_side(height), c.thumbnail(), c.protected_files,
                           reason))
        return true;
    *reason = "its thumbnail: " + *reason;
    return false;
}

void check_reference(CheckContext& c, const std::string& path, int trace_memory, int scene_memory, Verdict& verdict) {
    std::vector<unsigned char> bytes;
    if (!read_into(path, bytes, verdict)) return;
    auto sink = std::make_unique<StdoutSink>(trace_memory);
    BoundedSink bounded(*sink);
    ReferenceScenes scenes(c, scene_memory);
    CheckHooks hooks;
    hooks.trace = c.settings.judging.trace ? &bounded : nullptr;
    hooks.watcher = &scenes;
    run_into(c, bytes, hooks, verdict);
    // Replaces the message the run's ending left, and drops the place with it, since that belonged
    // to the old message.
    if (bounded.too_long()) {
        copy_text(verdict.message, sizeof verdict.message, "its trace is longer than 256 MB, too long to compare");
        verdict.has_place = false;
    }
    // The end's scene is stored only after a run without error; otherwise the verdict goes back
    // with the message alone.
    if (verdict.status != 0) return;
    // The position in the memory file after the run is taken as the length of the trace.
    const off_t length = lseek(trace_memory, 0, SEEK_CUR);
    if (length < 0 || !scenes.store_end(c.screen, c.recorder)) {
        copy_text(verdict.message, sizeof verdict.message, "the reference's pictures could not be kept");
        verdict.status = 1;
        return;
    }
    verdict.trace_bytes = static_cast<uint64_t>(length);
    // One more for the end: 3 WAITs give 4 scenes. This counts scenes, not those stored, so it can
    // exceed MaxScenes.
    verdict.expected_scenes = scenes.waits() + 1;
    verdict.compared = true;
}

void check_program(CheckContext& c, const Program& program, const std::string& image, Verdict& verdict) {
    std::vector<unsigned char> bytes;
    if (!read_into(program.path, bytes, verdict)) return;
    const Judging& j = c.settings.judging;
    TraceComparer comparer(c.trace, c.trace_length);
    ProgramScenes scenes(
        SceneJudging{&c.comparer, &c.scene(), &c.saved(), c.scenes, c.stored, c.settings.tolerance, &j}, verdict);
    CheckHooks hooks;
    // One object does both jobs: it receives the program's trace as text and is handed to the run
    // as its comparer. Without traces both hooks stay null.
    hooks.trace = j.trace ? &comparer : nullptr;
    hooks.comparer = j.trace ? &comparer : nullptr;
    hooks.watcher = &scenes;
    const CheckedRun run = run_into(c, bytes, hooks, verdict);
    // The scenes and the trace must be settled before the pictures, because write_pictures asks
    // for the result to decide whether a difference picture is due.
    note_scenes(scenes, run, c.screen, c.recorder, j.commands, verdict);
    // Finished only for a run that ended without error; after any other ending the trace is not
    // closed against the reference's.
    if (j.trace && run.end.status == 0) comparer.finish(verdict.trace);
    write_pictures(c, scenes, program, image, verdict);
    note_causes(bytes.data(), bytes.size(), j, verdict);
}

}  // namespace kospel
