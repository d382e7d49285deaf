// The reference first, in a worker of its own, its picture and trace left in
// a memory file that every later worker inherits; then the actual programs.
#include "diff/checker.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/mman.h>

#include "core/messages.h"
#include "diff/check_run.h"
#include "diff/picture.h"
#include "diff/trace_compare.h"
#include "diff/workers.h"
#include "draw/screen.h"
#include "frame/source_place.h"
#include "platform/stdout_sink.h"

namespace kospel {

namespace {

// Static: large, and what the workers inherit.
Screen RunScreen;
Picture ReferencePicture;
Picture ActualPicture;
const char* ReferenceTrace = nullptr;  // mapped from the reference's memory file
std::size_t ReferenceTraceLength = 0;

void copy_text(char* out, std::size_t capacity, const std::string& text) {
    std::snprintf(out, capacity, "%s", text.c_str());
}

// The whole file, or false with the interpreter's own message in verdict.
bool read_program(const std::string& path, std::vector<unsigned char>& bytes, Verdict& verdict) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    bool read = file != nullptr;
    if (read) {
        unsigned char block[1 << 16];
        std::size_t n = 0;
        while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + n);
        read = std::ferror(file) == 0;
        std::fclose(file);
    }
    if (!read) {
        verdict.read_failed = true;
        // The message holds one %s, the name as given.
        std::snprintf(verdict.message, sizeof verdict.message, Messages::FileNotFound, path.c_str());
    }
    return read;
}

// Runs the program and notes how it ended.
void run_into(const std::vector<unsigned char>& bytes, TextSink* trace, const CheckerSettings& settings,
              Verdict& verdict) {
    const CheckedRun run =
        check_run(bytes.data(), bytes.size(), RunScreen, trace, settings.seed, settings.judging.max_steps);
    verdict.status = run.end.status;
    verdict.step_limit = run.step_limit;
    verdict.steps = run.steps;
    if (run.end.status != 0) copy_text(verdict.message, sizeof verdict.message, run.message.c_str());
    if (run.offset >= 0) {
        const SourcePlace place = source_place_of(bytes.data(), bytes.size(), run.offset);
        verdict.has_place = true;
        verdict.line = place.line;
        verdict.column = place.column;
    }
}

// The reference's trace is kept in memory for every worker to compare with;
// a reference that loops while it traces would fill the memory before its
// time limit stops it, so its trace is bounded.
constexpr uint64_t MaxReferenceTrace = uint64_t{256} << 20;

class BoundedSink : public TextSink {
public:
    explicit BoundedSink(TextSink& sink) : sink_(sink) {}

    bool write(const char* text, std::size_t length) override { return count(length) && sink_.write(text, length); }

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

bool write_all(int descriptor, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(descriptor, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// In the reference's worker: the trace, then the picture, into the memory
// file.
void check_reference(const CheckerSettings& settings, const std::string& path, int memory, Verdict& verdict) {
    std::vector<unsigned char> bytes;
    if (!read_program(path, bytes, verdict)) return;
    auto sink = std::make_unique<StdoutSink>(memory);
    BoundedSink bounded(*sink);
    run_into(bytes, settings.judging.trace ? &bounded : nullptr, settings, verdict);
    if (bounded.too_long()) {
        copy_text(verdict.message, sizeof verdict.message, "its trace is longer than 256 MB, too long to compare");
        verdict.has_place = false;
    }
    if (verdict.status != 0) return;
    const off_t length = lseek(memory, 0, SEEK_CUR);
    take_picture(RunScreen, ReferencePicture);
    if (length < 0 || !write_all(memory, &ReferencePicture, sizeof ReferencePicture)) {
        copy_text(verdict.message, sizeof verdict.message, "the reference's picture could not be kept");
        verdict.status = 1;
        return;
    }
    verdict.trace_bytes = static_cast<uint64_t>(length);
    verdict.compared = true;
}

// In an actual program's worker.
void check_actual(const CheckerSettings& settings, const std::string& path, const std::string& image,
                  Verdict& verdict) {
    std::vector<unsigned char> bytes;
    if (!read_program(path, bytes, verdict)) return;
    TraceComparer comparer(ReferenceTrace, ReferenceTraceLength);
    run_into(bytes, settings.judging.trace ? &comparer : nullptr, settings, verdict);
    if (verdict.status != 0) return;
    take_picture(RunScreen, ActualPicture);
    verdict.picture = compare_pictures(ReferencePicture, ActualPicture, settings.tolerance);
    if (settings.judging.trace) comparer.finish(verdict.trace);
    verdict.compared = true;
    if (!image.empty()) {
        const char* reason = nullptr;
        if (!write_difference_image(image.c_str(), ReferencePicture, ActualPicture, settings.tolerance, &reason))
            copy_text(verdict.image_error, sizeof verdict.image_error, "cannot write '" + image + "': " + reason);
    }
}

// Runs the reference and takes its picture and trace into this process.
// False, after a message, when it cannot be read or run to its end.
bool run_reference(const CheckerSettings& settings, const std::string& path) {
    const int memory = memfd_create("kospeldiff-reference", 0);
    if (memory < 0) {
        std::fprintf(stderr, "kospeldiff: no memory file for the reference: %s\n", std::strerror(errno));
        return false;
    }
    auto verdict = std::make_unique<Verdict>();
    run_workers(
        1, WorkerSettings{1, settings.judging.timeout},
        [&](int, Verdict& out) { check_reference(settings, path, memory, out); },
        [&](int, const Verdict& out) { *verdict = out; });
    // Every way a run fails to end normally comes before any comparison.
    if (!verdict->reported || !verdict->compared || result_of(*verdict, settings.judging) == Result::Timeout) {
        std::string text = describe(*verdict, settings.judging);
        if (text.rfind("fail: ", 0) == 0) text.erase(0, 6);
        std::fprintf(stderr, "kospeldiff: the reference %s %s\n", path.c_str(), text.c_str());
        close(memory);
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(verdict->trace_bytes);
    const bool picture_read = pread(memory, &ReferencePicture, sizeof ReferencePicture, static_cast<off_t>(length)) ==
                              static_cast<ssize_t>(sizeof ReferencePicture);
    if (picture_read && length > 0) {
        void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, memory, 0);
        if (mapped != MAP_FAILED) {
            ReferenceTrace = static_cast<const char*>(mapped);
            ReferenceTraceLength = length;
        }
    }
    close(memory);
    if (!picture_read || (length > 0 && ReferenceTrace == nullptr)) {
        std::fprintf(stderr, "kospeldiff: the reference's run could not be taken back: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

std::string difference_image_for(const std::string& image, const std::string& program) {
    const std::size_t slash = program.rfind('/');
    std::string stem = program.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t stem_dot = stem.rfind('.');
    if (stem_dot != std::string::npos && stem_dot > 0) stem.erase(stem_dot);
    const std::size_t image_slash = image.rfind('/');
    const std::size_t base = image_slash == std::string::npos ? 0 : image_slash + 1;
    const std::size_t dot = image.rfind('.');
    if (dot == std::string::npos || dot <= base) return image + "-" + stem;
    return image.substr(0, dot) + "-" + stem + image.substr(dot);
}

int check_programs(const CheckerSettings& settings, const std::string& reference,
                   const std::vector<std::string>& actuals) {
    std::fflush(stdout);
    if (!run_reference(settings, reference)) return CannotCheck;
    const int count = static_cast<int>(actuals.size());
    std::vector<std::string> images(actuals.size());
    if (!settings.diff_image.empty()) {
        for (std::size_t i = 0; i < actuals.size(); ++i)
            images[i] = count == 1 ? settings.diff_image : difference_image_for(settings.diff_image, actuals[i]);
    }
    // Lines go out in the order the programs were given, each as soon as
    // every program before it is done.
    std::vector<std::string> lines(actuals.size());
    std::vector<bool> ready(actuals.size(), false);
    std::size_t printed = 0;
    bool any_failed = false;
    bool image_failed = false;
    run_workers(
        count, WorkerSettings{settings.jobs, settings.judging.timeout},
        [&](int index, Verdict& out) {
            check_actual(settings, actuals[static_cast<std::size_t>(index)], images[static_cast<std::size_t>(index)],
                         out);
        },
        [&](int index, const Verdict& verdict) {
            const std::size_t i = static_cast<std::size_t>(index);
            const char* file = actuals[i].c_str();
            if (result_of(verdict, settings.judging) != Result::Pass) any_failed = true;
            if (verdict.reported && verdict.image_error[0] != '\0') {
                std::fprintf(stderr, "kospeldiff: %s\n", verdict.image_error);
                image_failed = true;
            }
            lines[i] = settings.json ? json_line(file, verdict, settings.judging)
                                     : actuals[i] + ": " + describe(verdict, settings.judging);
            ready[i] = true;
            while (printed < lines.size() && ready[printed]) {
                std::fputs(lines[printed].c_str(), stdout);
                std::fputc('\n', stdout);
                ++printed;
            }
            std::fflush(stdout);
        });
    // A difference image asked for and not written is a usage error: the
    // results stand, but not all that was asked for was done.
    return image_failed ? CannotCheck : any_failed ? SomeFailed : AllPassed;
}

}  // namespace kospel
