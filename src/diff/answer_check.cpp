// One answer against one reference, from texts: the reference in a worker of
// its own, its trace and picture handed back through a memory file, then the
// answer in another worker that compares with them, as kospeldiff does for
// each program of a class.
#include "diff/answer_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/mman.h>

#include "diff/check_run.h"
#include "diff/picture.h"
#include "diff/trace_compare.h"
#include "diff/workers.h"
#include "draw/screen.h"
#include "frame/source_place.h"
#include "platform/stdout_sink.h"

namespace kospel {

namespace {

// The reference's trace is held in memory; one that goes on for ever while
// it traces would fill it before its time limit, so it is bounded as
// kospeldiff bounds it.
constexpr uint64_t MaxReferenceTrace = uint64_t{256} << 20;

class BoundedSink : public TextSink {
public:
    explicit BoundedSink(TextSink& sink) : sink_(sink) {}
    bool write(const char* text, std::size_t length) override {
        written_ += length;
        too_long_ = too_long_ || written_ > MaxReferenceTrace;
        return !too_long_ && sink_.write(text, length);
    }
    bool too_long() const { return too_long_; }

private:
    TextSink& sink_;
    uint64_t written_ = 0;
    bool too_long_ = false;
};

void copy_text(char* out, std::size_t capacity, const char* text) {
    std::strncpy(out, text, capacity - 1);
    out[capacity - 1] = '\0';
}

// Runs the text and notes in the verdict how it ended.
void run_into(const unsigned char* bytes, std::size_t size, Screen& screen, TextSink* trace,
              const AnswerCheckSettings& settings, Verdict& verdict) {
    const CheckedRun run = check_run(bytes, size, screen, trace, settings.seed, settings.judging.max_steps);
    verdict.status = run.end.status;
    verdict.step_limit = run.step_limit;
    verdict.steps = run.steps;
    if (run.end.status != 0) copy_text(verdict.message, sizeof verdict.message, run.message.c_str());
    if (run.offset >= 0) {
        const SourcePlace place = source_place_of(bytes, size, run.offset);
        verdict.has_place = true;
        verdict.line = place.line;
        verdict.column = place.column;
    }
}

bool write_all(int descriptor, const void* data, std::size_t size) {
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

bool read_all(int descriptor, void* data, std::size_t size, off_t offset) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = pread(descriptor, bytes, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// What the answer is compared with, taken back from the reference's worker.
struct ReferenceRun {
    std::unique_ptr<Picture> picture = std::make_unique<Picture>();
    std::vector<char> trace;
};

// In the reference's worker: its trace, then its picture, into the memory
// file.
void run_reference(const unsigned char* bytes, std::size_t size, const AnswerCheckSettings& settings, int memory,
                   Verdict& verdict) {
    const auto screen = std::make_unique<Screen>();
    const auto sink = std::make_unique<StdoutSink>(memory);
    BoundedSink bounded(*sink);
    run_into(bytes, size, *screen, settings.judging.trace ? &bounded : nullptr, settings, verdict);
    if (bounded.too_long()) {
        copy_text(verdict.message, sizeof verdict.message, "its trace is longer than 256 MB, too long to compare");
        verdict.has_place = false;
    }
    if (verdict.status != 0) return;
    const off_t length = lseek(memory, 0, SEEK_CUR);
    const auto picture = std::make_unique<Picture>();
    take_picture(*screen, *picture);
    if (length < 0 || !write_all(memory, picture.get(), sizeof(Picture))) {
        copy_text(verdict.message, sizeof verdict.message, "the reference's picture could not be kept");
        verdict.status = 1;
        return;
    }
    verdict.trace_bytes = static_cast<uint64_t>(length);
    verdict.compared = true;
}

// Runs the reference and takes its picture and trace into this process; an
// empty text when that worked, otherwise why it did not.
std::string take_reference(const unsigned char* bytes, std::size_t size, const AnswerCheckSettings& settings,
                           ReferenceRun& out) {
    const int memory = memfd_create("kospel-reference", 0);
    if (memory < 0) return std::string("no memory file for the reference: ") + std::strerror(errno);
    const auto verdict = std::make_unique<Verdict>();
    run_workers(
        1, WorkerSettings{1, settings.judging.timeout},
        [&](int, Verdict& into) { run_reference(bytes, size, settings, memory, into); },
        [&](int, const Verdict& done) { *verdict = done; });
    if (!verdict->reported || !verdict->compared || result_of(*verdict, settings.judging) == Result::Timeout) {
        close(memory);
        std::string text = describe(*verdict, settings.judging);
        if (text.rfind("fail: ", 0) == 0) text.erase(0, 6);
        return "the reference " + text;
    }
    const std::size_t length = static_cast<std::size_t>(verdict->trace_bytes);
    out.trace.resize(length);
    const bool read = read_all(memory, out.trace.data(), length, 0) &&
                      read_all(memory, out.picture.get(), sizeof(Picture), static_cast<off_t>(length));
    const int error = errno;
    close(memory);
    if (!read) return std::string("the reference's run could not be taken back: ") + std::strerror(error);
    return std::string();
}

// In the answer's worker.
void run_answer(const unsigned char* bytes, std::size_t size, const AnswerCheckSettings& settings,
                const ReferenceRun& reference, Verdict& verdict) {
    const auto screen = std::make_unique<Screen>();
    const auto comparer = std::make_unique<TraceComparer>(reference.trace.data(), reference.trace.size());
    run_into(bytes, size, *screen, settings.judging.trace ? comparer.get() : nullptr, settings, verdict);
    if (verdict.status != 0) return;
    const auto picture = std::make_unique<Picture>();
    take_picture(*screen, *picture);
    verdict.picture = compare_pictures(*reference.picture, *picture, settings.tolerance);
    if (settings.judging.trace) comparer->finish(verdict.trace);
    verdict.compared = true;
}

}  // namespace

AnswerCheck check_answer(const unsigned char* reference, std::size_t reference_size, const unsigned char* answer,
                         std::size_t answer_size, const char* name, const AnswerCheckSettings& settings) {
    AnswerCheck check;
    ReferenceRun taken;
    check.reference_problem = take_reference(reference, reference_size, settings, taken);
    if (!check.reference_problem.empty()) return check;
    const auto verdict = std::make_unique<Verdict>();
    run_workers(
        1, WorkerSettings{1, settings.judging.timeout},
        [&](int, Verdict& into) { run_answer(answer, answer_size, settings, taken, into); },
        [&](int, const Verdict& done) { *verdict = done; });
    check.json = json_line(name, *verdict, settings.judging);
    return check;
}

}  // namespace kospel
