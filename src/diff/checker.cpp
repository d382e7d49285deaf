// The reference first, in a worker of its own, its scenes and trace left in
// memory files that every later worker inherits; then the programs.
#include "diff/checker.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <sys/stat.h>

#include "diff/check_run.h"
#include "diff/difference_image.h"
#include "diff/output_files.h"
#include "diff/picture.h"
#include "diff/program_file.h"
#include "diff/reports.h"
#include "diff/result_stream.h"
#include "diff/scene.h"
#include "diff/trace_compare.h"
#include "diff/workers.h"
#include "draw/screen.h"
#include "frame/source_place.h"
#include "platform/stdout_sink.h"

namespace kospel {

namespace {

// What every worker holds: made before the first fork and inherited. The
// large buffers are made in the worker that needs them, where fresh pages
// cost less than copies of the parent's.
struct Context {
    explicit Context(const CheckerSettings& s) : settings(s) {}

    Scene& scene() { return buffer(scene_); }  // the scene being compared
    Scene& saved() { return buffer(saved_); }  // the first failing scene at a WAIT
    uint8_t* rgb() {
        if (!rgb_) rgb_.reset(new uint8_t[static_cast<std::size_t>(DifferenceWidth) * DifferenceHeight * 3]);
        return rgb_.get();
    }

    const CheckerSettings& settings;
    Screen screen;
    PaintRecorder recorder;
    SceneComparer comparer;
    const char* trace = nullptr;  // the reference's, mapped from its memory file
    std::size_t trace_length = 0;
    const Scene* scenes = nullptr;  // the reference's stored scenes: its first WAITs', then its end's
    int stored = 0;
    ProtectedFiles protected_files;

private:
    // Left uninitialized: a scene is written whole before it is read.
    static Scene& buffer(std::unique_ptr<Scene>& scene) {
        if (!scene) scene.reset(new Scene);
        return *scene;
    }

    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> saved_;
    std::unique_ptr<uint8_t[]> rgb_;
};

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
CheckedRun run_into(Context& c, const std::vector<unsigned char>& bytes, const CheckHooks& hooks, Verdict& verdict) {
    const Judging& j = c.settings.judging;
    const CheckedRun run = check_run(bytes.data(), bytes.size(), c.screen, c.recorder, hooks, c.settings.seed,
                                     RunLimits{j.max_steps, j.timeout});
    verdict.status = run.end.status;
    verdict.step_limit = run.step_limit;
    verdict.time_limit = run.time_limit;
    verdict.steps = run.steps;
    if (run.end.message != nullptr) copy_text(verdict.message, sizeof verdict.message, run.end.message);
    if (run.offset >= 0) {
        const SourcePlace place = source_place_of(bytes.data(), bytes.size(), run.offset);
        verdict.has_place = true;
        verdict.line = place.line;
        verdict.column = place.column;
    }
    if (run.trace_offset >= 0) {
        const SourcePlace place = source_place_of(bytes.data(), bytes.size(), run.trace_offset);
        verdict.trace_has_place = true;
        verdict.trace_program_line = place.line;
        verdict.trace_program_column = place.column;
    }
    return run;
}

// The reference's trace is kept in memory for every worker to compare with;
// a reference that loops while it traces would fill the memory before its
// time limit stops it, so its trace is bounded.
constexpr uint64_t MaxReferenceTrace = uint64_t{256} << 20;

class BoundedSink : public TextSink {
public:
    explicit BoundedSink(TextSink& sink) : sink_(sink) {}

    bool write_line(const char* text, std::size_t length) override {
        return count(length) && sink_.write_line(text, length);
    }
    char* room(std::size_t length) override { return sink_.room(length); }
    bool wrote_line(std::size_t length) override { return count(length) && sink_.wrote_line(length); }
    bool flush() override { return sink_.flush(); }

    bool too_long() const { return too_long_; }

private:
    bool count(std::size_t length) {
        written_ += length;
        too_long_ = too_long_ || written_ > MaxReferenceTrace;
        return !too_long_;
    }

    TextSink& sink_;
    uint64_t written_ = 0;
    bool too_long_ = false;
};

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

// The reference's scenes, written to their memory file as they come.
class ReferenceScenes : public SceneWatcher {
public:
    ReferenceScenes(Context& c, int memory) : c_(c), memory_(memory) {}

    void wait_scene(const Screen& screen, const PaintRecorder& recorder) override {
        if (waits_++ >= MaxScenes - 1) return;
        store(screen, recorder);
    }

    bool store(const Screen& screen, const PaintRecorder& recorder) {
        recorder.take(screen, c_.scene());
        written_ = written_ && write_whole(memory_, &c_.scene(), sizeof(Scene));
        return written_;
    }

    int waits() const { return waits_; }
    bool written() const { return written_; }

private:
    Context& c_;
    int memory_;
    int waits_ = 0;
    bool written_ = true;
};

void check_reference(Context& c, const std::string& path, int trace_memory, int scene_memory, Verdict& verdict) {
    std::vector<unsigned char> bytes;
    if (!read_into(path, bytes, verdict)) return;
    auto sink = std::make_unique<StdoutSink>(trace_memory);
    BoundedSink bounded(*sink);
    ReferenceScenes scenes(c, scene_memory);
    CheckHooks hooks;
    hooks.trace = c.settings.judging.trace ? &bounded : nullptr;
    hooks.watcher = &scenes;
    run_into(c, bytes, hooks, verdict);
    if (bounded.too_long()) {
        copy_text(verdict.message, sizeof verdict.message, "its trace is longer than 256 MB, too long to compare");
        verdict.has_place = false;
    }
    if (verdict.status != 0) return;
    const off_t length = lseek(trace_memory, 0, SEEK_CUR);
    if (length < 0 || !scenes.store(c.screen, c.recorder)) {
        copy_text(verdict.message, sizeof verdict.message, "the reference's pictures could not be kept");
        verdict.status = 1;
        return;
    }
    verdict.trace_bytes = static_cast<uint64_t>(length);
    verdict.expected_scenes = scenes.waits() + 1;
    verdict.compared = true;
}

// A program's scenes, compared with the reference's as they come.
class ProgramScenes : public SceneWatcher {
public:
    ProgramScenes(Context& c, Verdict& verdict) : c_(c), verdict_(verdict) {}

    void wait_scene(const Screen& screen, const PaintRecorder& recorder) override {
        // Without a WAIT in the reference only the end counts: a program's
        // WAITs are then its own affair.
        if (verdict_.expected_scenes <= 1) return;
        const int scene = waits_++;
        if (scene >= c_.stored - 1) return;
        recorder.take(screen, c_.scene());
        compare(scene, scene + 1, true);
    }

    // The scene where the run ended, whichever way.
    void last_scene(bool finished) {
        c_.recorder.take(c_.screen, c_.scene());
        const int final_slot = c_.stored - 1;
        last_reference_ = finished ? final_slot : std::min(waits_, final_slot);
        compare(last_reference_, waits_ + 1, false);
    }

    int waits() const { return waits_; }
    double share_sum() const { return share_sum_; }
    bool drew() const { return drew_; }
    // The reference's scene and the program's that the verdict describes.
    const Scene& reference_scene() const {
        return c_.scenes[verdict_.scene_fails && saved_ ? saved_reference_ : last_reference_];
    }
    const Scene& program_scene() const { return verdict_.scene_fails && saved_ ? c_.saved() : c_.scene(); }

private:
    void compare(int reference, int number, bool at_wait) {
        const SceneComparison p = c_.comparer.compare(c_.scenes[reference], c_.scene(), c_.settings.tolerance);
        verdict_.expected_drawn += p.expected_drawn;
        verdict_.actual_drawn += p.actual_drawn;
        verdict_.missing += p.missing;
        verdict_.extra += p.extra;
        verdict_.largest_group = std::max(verdict_.largest_group, p.largest_group);
        drew_ = drew_ || p.actual_drawn > 0;
        share_sum_ += scene_share(p);
        if (verdict_.scene_fails) return;
        verdict_.picture = p;
        verdict_.scene = number;
        if (!scene_fails(p, c_.settings.judging)) return;
        verdict_.scene_fails = true;
        if (at_wait) {
            std::memcpy(&c_.saved(), &c_.scene(), sizeof(Scene));
            saved_ = true;
            saved_reference_ = reference;
        }
    }

    Context& c_;
    Verdict& verdict_;
    int waits_ = 0;
    double share_sum_ = 0;
    bool drew_ = false;
    bool saved_ = false;
    int saved_reference_ = 0;
    int last_reference_ = 0;
};

// Short, to fit beside the legend's three colours.
std::string scene_label(const Verdict& v) {
    if (v.time_limit || v.step_limit) return "unfinished";
    if (v.status != 0) return "an error";
    if (v.expected_scenes == 1 && v.actual_scenes == 1) return "";
    if (v.scene < v.actual_scenes) return "at wait " + std::to_string(v.scene);
    return "at the end";
}

std::string report_path(const std::string& folder, const char* kind, const std::string& name) {
    return folder + "/" + kind + "/" + name + ".png";
}

void note_image_error(Verdict& verdict, const std::string& path, const std::string& reason) {
    if (verdict.image_error[0] == '\0')
        copy_text(verdict.image_error, sizeof verdict.image_error, "cannot write '" + path + "': " + reason);
}

// The pictures a program's check leaves: the difference picture asked for,
// and the report's two.
void write_pictures(Context& c, const ProgramScenes& scenes, const Program& program, const std::string& image,
                    Verdict& verdict) {
    const CheckerSettings& s = c.settings;
    // Judged as the checker will judge it once the record has arrived.
    verdict.reported = true;
    const bool passed = result_of(verdict, s.judging) == Result::Pass;
    std::string reason;
    if (!s.report.empty()) {
        scene_rgb(scenes.program_scene(), c.rgb());
        const std::string path = report_path(s.report, "pictures", program.name);
        verdict.wrote_picture =
            write_picture_file(path, ScreenWidth, ScreenHeight, c.rgb(), c.protected_files, &reason);
        if (!verdict.wrote_picture) note_image_error(verdict, path, reason);
    }
    if (passed || (image.empty() && s.report.empty())) return;
    const SceneComparison p = c.comparer.compare(scenes.reference_scene(), scenes.program_scene(), s.tolerance);
    make_difference_image(scenes.reference_scene(), scenes.program_scene(), c.comparer.marks(), p,
                          s.judging.hide_reference, scene_label(verdict), c.rgb());
    if (!image.empty() &&
        !write_picture_file(image, DifferenceWidth, DifferenceHeight, c.rgb(), c.protected_files, &reason))
        note_image_error(verdict, image, reason);
    if (!s.report.empty()) {
        const std::string path = report_path(s.report, "differences", program.name);
        verdict.wrote_differences =
            write_picture_file(path, DifferenceWidth, DifferenceHeight, c.rgb(), c.protected_files, &reason);
        if (!verdict.wrote_differences) note_image_error(verdict, path, reason);
    }
}

void check_program(Context& c, const Program& program, const std::string& image, Verdict& verdict) {
    std::vector<unsigned char> bytes;
    if (!read_into(program.path, bytes, verdict)) return;
    const Judging& j = c.settings.judging;
    TraceComparer comparer(c.trace, c.trace_length);
    ProgramScenes scenes(c, verdict);
    CheckHooks hooks;
    hooks.trace = j.trace ? &comparer : nullptr;
    hooks.comparer = j.trace ? &comparer : nullptr;
    hooks.watcher = &scenes;
    const CheckedRun run = run_into(c, bytes, hooks, verdict);
    // A program that stopped before its text was loaded has nothing to show.
    const LoadedText text = loaded_text();
    verdict.uses = uses_of(text.text, text.length, j.commands);
    scenes.last_scene(run.end.status == 0);
    verdict.compared = true;
    verdict.actual_scenes = scenes.waits() + 1;
    verdict.draws_nothing = !scenes.drew();
    verdict.picture_share = scenes.share_sum() / std::max(verdict.expected_scenes, verdict.actual_scenes);
    if (j.trace && run.end.status == 0) comparer.finish(verdict.trace);
    write_pictures(c, scenes, program, image, verdict);
}

// Runs the reference and takes its scenes and trace into this process.
// False, after a message, when it cannot be read or run to its end.
bool run_reference(Context& c, const std::string& path, int* expected_scenes) {
    const int trace_memory = memfd_create("kospeldiff-trace", 0);
    const int scene_memory = memfd_create("kospeldiff-scenes", 0);
    if (trace_memory < 0 || scene_memory < 0) {
        tell(std::string("no memory file for the reference: ") + std::strerror(errno));
        return false;
    }
    auto verdict = std::make_unique<Verdict>();
    std::string failure;
    const Judging& j = c.settings.judging;
    const bool ran = run_workers(
        1, WorkerSettings{1, j.wall_guard},
        [&](int, Verdict& out) { check_reference(c, path, trace_memory, scene_memory, out); },
        [&](int, const Verdict& out) {
            *verdict = out;
            return true;
        },
        &failure);
    if (!ran) {
        tell(failure);
        return false;
    }
    // Every way a run fails to end normally comes before any comparison.
    if (!verdict->reported || !verdict->compared || result_of(*verdict, j) == Result::Timeout) {
        // A limit the reference meets is too low for the exercise.
        const char* hint = verdict->step_limit   ? " (--max-steps allows more)"
                           : verdict->time_limit ? " (--timeout allows more)"
                                                 : "";
        tell("the reference " + path + " " + reasons_of(*verdict, j) + hint);
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(verdict->trace_bytes);
    if (length > 0) {
        void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, trace_memory, 0);
        if (mapped != MAP_FAILED) {
            c.trace = static_cast<const char*>(mapped);
            c.trace_length = length;
        }
    }
    struct stat status {};
    const bool sized = fstat(scene_memory, &status) == 0 && status.st_size > 0;
    const std::size_t scene_bytes = sized ? static_cast<std::size_t>(status.st_size) : 0;
    void* scenes = sized ? mmap(nullptr, scene_bytes, PROT_READ, MAP_PRIVATE, scene_memory, 0) : MAP_FAILED;
    close(trace_memory);
    close(scene_memory);
    if ((length > 0 && c.trace == nullptr) || scenes == MAP_FAILED) {
        tell(std::string("the reference's run could not be taken back: ") + std::strerror(errno));
        return false;
    }
    c.scenes = static_cast<const Scene*>(scenes);
    c.stored = static_cast<int>(scene_bytes / sizeof(Scene));
    *expected_scenes = verdict->expected_scenes;
    return true;
}

// Refuses, before any run, to write a file over a program being checked, or
// over any program: a file named as programs are is never a picture or a
// report, and such a name is the reference's forgotten in front of it.
bool refuse_protected(const Context& c, const std::string& path, const char* what) {
    if (path.empty()) return false;
    const std::size_t slash = path.rfind('/');
    if (has_program_extension(path.substr(slash == std::string::npos ? 0 : slash + 1))) {
        tell(std::string("will not write ") + what + " '" + path + "': its name ends in .kos, as a program's does");
        return true;
    }
    std::string which;
    if (!c.protected_files.holds(path, &which)) return false;
    tell(std::string("will not write ") + what + " '" + path + "': it is the program " + which +
         ", which is being checked");
    return true;
}

bool make_folder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
        errno = ENOTDIR;
    }
    tell("cannot make the report's folder " + path + ": " + std::strerror(errno));
    return false;
}

bool write_report_file(const Context& c, const std::string& path, const std::string& text, const char* what) {
    std::string reason;
    if (write_text_file(path, text, c.protected_files, &reason)) return true;
    tell(std::string("cannot write ") + what + " '" + path + "': " + reason);
    return false;
}

}  // namespace

bool write_empty_gradescope(const CheckerSettings& settings, const std::string& reference, const Intake& intake) {
    ClassResults results;
    results.skipped = intake.skipped;
    ProtectedFiles protected_files;
    protected_files.add(reference);
    std::string reason;
    if (write_text_file(settings.gradescope, gradescope_text(results, settings.points), protected_files, &reason))
        return true;
    tell("cannot write the autograder's results '" + settings.gradescope + "': " + reason);
    return false;
}

std::string difference_image_for(const std::string& image, const std::string& name) {
    const std::size_t image_slash = image.rfind('/');
    const std::size_t base = image_slash == std::string::npos ? 0 : image_slash + 1;
    const std::size_t dot = image.rfind('.');
    if (dot == std::string::npos || dot <= base) return image + "-" + name;
    return image.substr(0, dot) + "-" + name + image.substr(dot);
}

int check_programs(const CheckerSettings& settings, const std::string& reference, const Intake& intake) {
    std::fflush(stdout);
    auto context = std::make_unique<Context>(settings);
    Context& c = *context;
    const std::vector<Program>& programs = intake.programs;
    c.protected_files.add(reference);
    for (const Program& program : programs) c.protected_files.add(program.path);
    std::vector<std::string> images(programs.size());
    if (!settings.diff_image.empty()) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            images[i] = programs.size() == 1 ? settings.diff_image
                                             : difference_image_for(settings.diff_image, programs[i].name);
            if (refuse_protected(c, images[i], "the picture of differences")) return CannotCheck;
        }
    }
    if (refuse_protected(c, settings.csv, "the CSV file") ||
        refuse_protected(c, settings.gradescope, "the autograder's results")) {
        return CannotCheck;
    }
    if (!settings.report.empty() && !(make_folder(settings.report) && make_folder(settings.report + "/pictures") &&
                                      make_folder(settings.report + "/differences")))
        return CannotCheck;
    for (const Skipped& skipped : intake.skipped) tell("skipped " + skipped.path + ": " + skipped.reason);
    int expected_scenes = 0;
    if (!run_reference(c, reference, &expected_scenes)) return CannotCheck;
    ClassResults results;
    results.reference = reference;
    results.skipped = intake.skipped;
    results.entries.resize(programs.size());
    // Lines go out in the order the programs were given, each as soon as
    // every program before it is done.
    ResultStream out(STDOUT_FILENO);
    std::vector<std::string> lines(programs.size());
    std::vector<bool> ready(programs.size(), false);
    std::size_t printed = 0;
    bool any_failed = false;
    bool image_failed = false;
    std::string failure;
    const bool finished = run_workers(
        static_cast<int>(programs.size()), WorkerSettings{settings.jobs, settings.judging.wall_guard},
        [&](int index, Verdict& verdict) {
            const std::size_t i = static_cast<std::size_t>(index);
            verdict.expected_scenes = expected_scenes;
            check_program(c, programs[i], images[i], verdict);
        },
        [&](int index, const Verdict& verdict) {
            const std::size_t i = static_cast<std::size_t>(index);
            const Program& program = programs[i];
            const Result result = result_of(verdict, settings.judging);
            if (result != Result::Pass) any_failed = true;
            if (verdict.reported && verdict.image_error[0] != '\0') {
                tell(verdict.image_error);
                image_failed = true;
            }
            ReportEntry& entry = results.entries[i];
            entry = ReportEntry{program.path,
                                program.learner,
                                program.name,
                                result,
                                score_of(verdict, settings.judging),
                                reasons_of(verdict, settings.judging),
                                verdict.reported && verdict.wrote_picture,
                                verdict.reported && verdict.wrote_differences};
            if (result == Result::Pass) entry.reason.clear();
            lines[i] = settings.json
                           ? json_line(program.path.c_str(), program.learner.c_str(), verdict, settings.judging)
                           : program.path + ": " + describe(verdict, settings.judging);
            ready[i] = true;
            while (printed < lines.size() && ready[printed]) {
                if (!out.write_line(lines[printed])) return false;
                ++printed;
            }
            return true;
        },
        &failure);
    if (out.failed()) {
        tell(std::string("cannot write the results: ") + std::strerror(out.error()));
        return CannotCheck;
    }
    if (!finished) {
        tell(failure);
        return CannotCheck;
    }
    if (!settings.json && programs.size() > 1 && !out.write_line(summary_line(results))) {
        tell(std::string("cannot write the results: ") + std::strerror(out.error()));
        return CannotCheck;
    }
    bool written = true;
    if (!settings.csv.empty())
        written = write_report_file(c, settings.csv, csv_text(results), "the CSV file") && written;
    if (!settings.gradescope.empty())
        written = write_report_file(c, settings.gradescope, gradescope_text(results, settings.points),
                                    "the autograder's results") &&
                  written;
    if (!settings.report.empty()) {
        results.reference_shown = !settings.judging.hide_reference;
        if (results.reference_shown) {
            std::string reason;
            scene_rgb(c.scenes[c.stored - 1], c.rgb());
            const std::string path = settings.report + "/reference.png";
            if (!write_picture_file(path, ScreenWidth, ScreenHeight, c.rgb(), c.protected_files, &reason)) {
                tell("cannot write '" + path + "': " + reason);
                written = false;
            }
        }
        written = write_report_file(c, settings.report + "/index.html", report_html(results), "the report") && written;
    }
    if (!written || image_failed) return CannotCheck;
    return any_failed ? SomeFailed : AllPassed;
}

}  // namespace kospel
