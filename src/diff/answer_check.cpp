// One answer against one reference, from texts: each is written into a
// folder of its own for temporary files, and checked there as kospeldiff
// checks the files of a class.
#include "diff/answer_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "diff/intake.h"
#include "diff/marks.h"
#include "diff/worker_checks.h"
#include "diff/workers.h"

namespace kospel {

namespace {

// The two programs' files, removed with the folder.
class TextFiles {
public:
    TextFiles() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/kospel-check-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    }
    TextFiles(const TextFiles&) = delete;
    TextFiles& operator=(const TextFiles&) = delete;
    ~TextFiles() {
        for (const std::string& path : written_) std::remove(path.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }

    // The path of a file of these bytes, or an empty text with why in *reason.
    std::string write(const char* name, const unsigned char* bytes, std::size_t size, std::string* reason) {
        if (folder_.empty()) {
            *reason = std::string("no folder for the programs: ") + std::strerror(errno);
            return std::string();
        }
        std::string path = folder_ + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file != nullptr) written_.push_back(path);
        bool whole = file != nullptr && std::fwrite(bytes, 1, size, file) == size;
        if (file != nullptr && std::fclose(file) != 0) whole = false;
        if (!whole) {
            *reason = std::string("cannot write the program ") + name + ": " + std::strerror(errno);
            return std::string();
        }
        return path;
    }

private:
    std::string folder_;
    std::vector<std::string> written_;
};

}  // namespace

AnswerCheck check_answer(const unsigned char* reference, std::size_t reference_size, const unsigned char* answer,
                         std::size_t answer_size, const char* name, const CheckerSettings& given) {
    AnswerCheck check;
    // The mark's default items ask for each scene's shapes whatever their
    // colours.
    CheckerSettings settings = given;
    settings.judging.shapes = true;
    TextFiles files;
    const std::string reference_path =
        files.write("reference.kos", reference, reference_size, &check.reference_problem);
    if (reference_path.empty()) return check;
    std::string reason;
    const std::string answer_path = files.write("answer.kos", answer, answer_size, &reason);
    if (answer_path.empty()) {
        check.reference_problem = reason;
        return check;
    }
    auto context = std::make_unique<CheckContext>(settings);
    CheckContext& c = *context;
    c.protected_files.add(reference_path);
    c.protected_files.add(answer_path);
    int expected_scenes = 0;
    if (!take_reference(c, reference_path, &expected_scenes, &check.reference_problem)) {
        // The reference is told by the name its check was given.
        const std::size_t at = check.reference_problem.find(reference_path);
        if (at != std::string::npos) check.reference_problem.replace(at, reference_path.size() + 1, "");
        return check;
    }
    Program program;
    program.path = answer_path;
    program.learner = name;
    program.name = name;
    auto verdict = std::make_unique<Verdict>();
    std::string failure;
    const bool ran = run_workers(
        1, WorkerSettings{1, settings.judging.wall_guard},
        [&](int, Verdict& into) {
            into.expected_scenes = expected_scenes;
            check_program(c, program, std::string(), into);
        },
        [&](int, const Verdict& done) {
            *verdict = done;
            return true;
        },
        &failure);
    if (!ran) {
        check.reference_problem = failure;
        return check;
    }
    const Marks marks = mark_of(*verdict, settings.judging, default_items(expected_scenes, settings.judging));
    check.json = json_line(name, name, *verdict, settings.judging, marks);
    return check;
}

}  // namespace kospel
