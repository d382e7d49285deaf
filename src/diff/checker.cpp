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

#include "diff/difference_image.h"
#include "diff/output_files.h"
#include "diff/reports.h"
#include "diff/result_stream.h"
#include "diff/worker_checks.h"
#include "diff/workers.h"

namespace kospel {

namespace {

// Refuses, before any run, to write a file over a program being checked, or
// over any program: a file named as programs are is never a picture or a
// report, and such a name is the reference's forgotten in front of it.
bool refuse_protected(const CheckContext& c, const std::string& path, const char* what) {
    // An empty path stands for a file nobody asked for, so it is not refused and callers can pass
    // a setting without testing it first.
    if (path.empty()) return false;
    const std::size_t slash = path.rfind('/');
    // The name alone decides here, whether or not such a file exists yet: "out/tri.kos" has its
    // slash at 3, so "tri.kos" is tested; a path with no slash is tested from 0.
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

// Makes one level of folder, since mkdir makes no parents: a caller must make the outer folder
// before the inner ones. A folder that is already there counts as made.
bool make_folder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
        // EEXIST may also mean a plain file of that name, so stat has the last word; it follows
        // symbolic links, so a link to a folder will do.
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
        // Set by hand so that the message below says that the path is not a folder, rather than
        // that it exists.
        errno = ENOTDIR;
    }
    tell("cannot make the report's folder " + path + ": " + std::strerror(errno));
    return false;
}

bool write_report_file(const CheckContext& c, const std::string& path, const std::string& text, const char* what) {
    std::string reason;
    if (write_text_file(path, text, c.protected_files, &reason)) return true;
    tell(std::string("cannot write ") + what + " '" + path + "': " + reason);
    return false;
}

// The folders of the report's pages for each learner and of its thumbnails.
bool make_report_folders(const std::string& report) {
    // The order matters: thumbnails must exist before its two subfolders, and the && stops at the
    // first folder that cannot be made.
    return make_folder(report + "/learners") && make_folder(report + "/thumbnails") &&
           make_folder(report + "/thumbnails/pictures") && make_folder(report + "/thumbnails/differences");
}

// A page for each learner, to send home: theirs and nobody else's.
bool write_learner_pages(const CheckContext& c, const ClassResults& results) {
    bool written = true;
    for (const ReportEntry& entry : results.entries) {
        const std::string path = c.settings.report + "/learners/" + entry.name + ".html";
        // The call stands before "&& written" so that one page that fails does not keep the others
        // from being written; the other way round, the first failure would skip the rest.
        written = write_report_file(c, path, learner_html(results, entry), "a learner's page") && written;
    }
    return written;
}

}  // namespace

// Runs the reference through check_reference in one worker, which leaves its trace and scenes in
// two memory files, then maps both read-only into the context. This must succeed before the
// programs' workers start, since they take the mappings over from this process. On false, *failure
// says why.
bool take_reference(CheckContext& c, const std::string& path, int* expected_scenes, std::string* failure) {
    const int trace_memory = memfd_create("kospeldiff-trace", 0);
    const int scene_memory = memfd_create("kospeldiff-scenes", 0);
    if (trace_memory < 0 || scene_memory < 0) {
        *failure = std::string("no memory file for the reference: ") + std::strerror(errno);
        return false;
    }
    auto verdict = std::make_unique<Verdict>();
    const Judging& j = c.settings.judging;
    const bool ran = run_workers(
        1, WorkerSettings{1, j.wall_guard},
        [&](int, Verdict& out) { check_reference(c, path, trace_memory, scene_memory, out); },
        [&](int, const Verdict& out) {
            *verdict = out;
            return true;
        },
        failure);
    if (!ran) return false;
    // Every way a run fails to end normally comes before any comparison.
    if (!verdict->reported || !verdict->compared || result_of(*verdict, j) == Result::Timeout) {
        // A limit the reference meets is too low for the exercise.
        const char* hint = verdict->step_limit   ? " (--max-steps allows more)"
                           : verdict->time_limit ? " (--timeout allows more)"
                                                 : "";
        *failure = "the reference " + path + " " + reasons_of(*verdict, j) + hint;
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(verdict->trace_bytes);
    // mmap refuses a length of 0, so an empty trace is left unmapped, which is not an error.
    if (length > 0) {
        void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, trace_memory, 0);
        if (mapped != MAP_FAILED) {
            c.trace = static_cast<const char*>(mapped);
            c.trace_length = length;
        }
    }
    struct stat status {};
    // The scenes' size comes from the memory file itself. With no bytes in it, scenes becomes
    // MAP_FAILED without a call, and the test below turns the reference down.
    const bool sized = fstat(scene_memory, &status) == 0 && status.st_size > 0;
    const std::size_t scene_bytes = sized ? static_cast<std::size_t>(status.st_size) : 0;
    void* scenes = sized ? mmap(nullptr, scene_bytes, PROT_READ, MAP_PRIVATE, scene_memory, 0) : MAP_FAILED;
    // A mapping outlives its descriptor, so both can be closed at once, ahead of the test, and
    // neither way out leaves them open.
    close(trace_memory);
    close(scene_memory);
    if ((length > 0 && c.trace == nullptr) || scenes == MAP_FAILED) {
        *failure = std::string("the reference's run could not be taken back: ") + std::strerror(errno);
        return false;
    }
    c.scenes = static_cast<const Scene*>(scenes);
    // The file holds Scene objects end to end, so the bytes divided by the size of one give their
    // number: three scenes' bytes give 3.
    c.stored = static_cast<int>(scene_bytes / sizeof(Scene));
    *expected_scenes = verdict->expected_scenes;
    return true;
}

bool write_empty_gradescope(const CheckerSettings& settings, const std::string& reference, const Intake& intake) {
    ClassResults results;
    results.skipped = intake.skipped;
    // There is no CheckContext here, so the guard against overwriting is built afresh; with no
    // programs found, the reference is the one file to put in it.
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
    // A dot counts as the extension's only when it lies after the first character of the file's
    // name. "out/diff.png" has base 4 and dot 8, and gives "out/diff-tri.png"; "out.d/diff" has
    // base 6 and dot 3, so the name goes at the end: "out.d/diff-tri".
    if (dot == std::string::npos || dot <= base) return image + "-" + name;
    return image.substr(0, dot) + "-" + name + image.substr(dot);
}

int check_programs(const CheckerSettings& settings, const std::string& reference, const Intake& intake) {
    // Text still in stdio's buffer would be copied into each forked worker and might come out
    // twice; it must also come before the results, which go straight to the descriptor.
    std::fflush(stdout);
    auto context = std::make_unique<CheckContext>(settings);
    CheckContext& c = *context;
    const std::vector<Program>& programs = intake.programs;
    c.protected_files.add(reference);
    // The list must be complete before the first refuse_protected below, or an output aimed at a
    // program not yet added would get through.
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
    // Made before the reference runs, so that a folder that cannot be made ends the check before
    // any time goes into runs.
    if (!settings.report.empty() &&
        !(make_folder(settings.report) && make_folder(settings.report + "/pictures") &&
          make_folder(settings.report + "/differences") && make_report_folders(settings.report)))
        return CannotCheck;
    for (const Skipped& skipped : intake.skipped) tell("skipped " + skipped.path + ": " + skipped.reason);
    int expected_scenes = 0;
    std::string failure;
    if (!take_reference(c, reference, &expected_scenes, &failure)) {
        tell(failure);
        return CannotCheck;
    }
    // The items are known once the reference's scenes are.
    const std::vector<Item> items =
        settings.items.empty() ? default_items(expected_scenes, settings.judging) : settings.items;
    int line = 0;
    if (!check_item_scenes(items, expected_scenes, &line, &failure)) {
        tell("the rubric " + settings.rubric + ", line " + std::to_string(line) + ": " + failure);
        return CannotCheck;
    }
    ClassResults results;
    results.points = settings.points;
    results.reference = reference;
    results.skipped = intake.skipped;
    // Sized beforehand because results are filled in by index, in whatever order the workers
    // finish.
    results.entries.resize(programs.size());
    // Lines go out in the order the programs were given, each as soon as
    // every program before it is done.
    ResultStream out(STDOUT_FILENO);
    std::vector<std::string> lines(programs.size());
    std::vector<bool> ready(programs.size(), false);
    std::size_t printed = 0;
    bool any_failed = false;
    bool image_failed = false;
    const bool finished = run_workers(
        static_cast<int>(programs.size()), WorkerSettings{settings.jobs, settings.judging.wall_guard},
        [&](int index, Verdict& verdict) {
            // This part runs in the worker process, so what it changes in this function's
            // variables stays there; the outcome goes back in the verdict.
            const std::size_t i = static_cast<std::size_t>(index);
            verdict.expected_scenes = expected_scenes;
            check_program(c, programs[i], images[i], verdict);
        },
        [&](int index, const Verdict& verdict) {
            const std::size_t i = static_cast<std::size_t>(index);
            const Program& program = programs[i];
            const Result result = result_of(verdict, settings.judging);
            if (result != Result::Pass) any_failed = true;
            // A picture that could not be written does not change the program's result or stop the
            // class; it is remembered for the exit status.
            if (verdict.reported && verdict.image_error[0] != '\0') {
                tell(verdict.image_error);
                image_failed = true;
            }
            ReportEntry& entry = results.entries[i];
            Marks marks = mark_of(verdict, settings.judging, items);
            // Braces evaluate their items from left to right, so share() is read before marks is
            // moved from. Keep that order, and use entry.marks from here on.
            entry = ReportEntry{program.path,
                                program.learner,
                                program.name,
                                result,
                                marks.share(),
                                std::move(marks),
                                score_of(verdict, settings.judging),
                                reasons_of(verdict, settings.judging),
                                verdict.reported && verdict.wrote_picture,
                                verdict.reported && verdict.wrote_differences};
            if (result == Result::Pass) entry.reason.clear();
            lines[i] = settings.json ? json_line(program.path.c_str(), program.learner.c_str(), verdict,
                                                 settings.judging, entry.marks)
                                     : program.path + ": " + describe(verdict, settings.judging);
            ready[i] = true;
            while (printed < lines.size() && ready[printed]) {
                if (!out.write_line(lines[printed])) return false;
                ++printed;
            }
            return true;
        },
        &failure);
    // Asked before finished, because a failed write makes the callback above return false, and the
    // write's own error tells more.
    if (out.failed()) {
        tell(std::string("cannot write the results: ") + std::strerror(out.error()));
        return CannotCheck;
    }
    if (!finished) {
        tell(failure);
        return CannotCheck;
    }
    // JSON output gets no summary, so that each of its lines stays one program's object; a single
    // program needs none.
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
            // The last stored scene stands for the reference. Its pixels go into the context's
            // buffer, which must be filled before write_report_picture is given the context.
            scene_rgb(c.scenes[c.stored - 1], c.rgb());
            const std::string path = settings.report + "/reference.png";
            if (!write_report_picture(c, path, settings.report + "/thumbnails/reference.png", ScreenWidth, ScreenHeight,
                                      &reason)) {
                tell("cannot write '" + path + "': " + reason);
                written = false;
            }
        }
        written = write_report_file(c, settings.report + "/index.html", report_html(results), "the report") && written;
        written = write_learner_pages(c, results) && written;
    }
    // An output that could not be written outweighs a program that failed: with both, the status
    // is 2, not 1.
    if (!written || image_failed) return CannotCheck;
    return any_failed ? SomeFailed : AllPassed;
}

}  // namespace kospel
