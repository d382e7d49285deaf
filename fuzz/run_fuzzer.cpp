// The fuzzing target: every input is a whole source file, interpreted once into
// the trace and twice onto the screen, each within an action budget: once
// with every event made and the run stopped and resumed every few steps, once
// with only the events that change the screen. Besides the sanitizers'
// checks, the runs must end alike at the same place and report the same
// events (the last, the same events of the kinds it takes): the interpreter
// may not depend on its output, on what it takes, on where it is stopped, or
// on an earlier run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/limits.h"
#include "core/output.h"
#include "draw/display.h"
#include "draw/draw_output.h"
#include "draw/screen.h"
#include "frame/run_sequence.h"
#include "frame/text_warnings.h"
#include "trace/text_sink.h"
#include "trace/trace_output.h"

using namespace kospel;

namespace {

// Tokens a run may read: enough for loops that wrap a counter round, few
// enough that an endless loop ends within milliseconds.
constexpr uint64_t TokenBudget = 50000;

// Keeps no text, but checks that no delivery is empty or larger than a trace
// output's buffer.
class DiscardSink : public TextSink {
public:
    bool write(const char*, std::size_t length) override {
        if (length == 0 || length > (std::size_t{1} << 16)) std::abort();
        return true;
    }
};

// Passes everything on to the output under test and folds the events into
// digests, so that two runs can be compared without keeping their events:
// one of every event, one of the events of the kinds given. It takes every
// kind, or, told to, only what the output under test takes, so that the run
// leaves out what nobody takes.
class DigestOutput : public Output {
public:
    enum class Taking { Everything, AsInner };

    DigestOutput(Output& inner, Taking taking, uint64_t compared) : inner_(inner), compared_(compared) {
        if (taking == Taking::AsInner) take_only(inner.kinds());
        take_places(true);
    }

    bool open_display() override { return inner_.open_display(); }
    void close_display() override { inner_.close_display(); }
    void take(const Event& event) override {
        if (!takes(event.kind)) std::abort();
        uint64_t folded = 0xCBF29CE484222325ull;
        auto mix = [&folded](uint64_t v) { folded = (folded ^ v) * 0x100000001B3ull; };
        Value numbers[MaxEventNumbers];
        const int count = event_numbers(event, numbers);
        mix(static_cast<uint64_t>(event.kind));
        mix(static_cast<uint64_t>(count));
        if (count < 0 || count > MaxEventNumbers) std::abort();
        for (int i = 0; i < count; ++i) mix(static_cast<uint16_t>(numbers[i]));
        mix(static_cast<uint16_t>(event.where.start));
        mix(static_cast<uint16_t>(event.where.end));
        if (event.where.start < 0 || event.where.start > event.where.end) std::abort();
        mix(static_cast<uint16_t>(event.turtle.x) | uint64_t{static_cast<uint16_t>(event.turtle.y)} << 16);
        if (const char* name = event_name(event)) {
            const std::size_t length = strnlen(name, NameCapacity);
            if (length == NameCapacity) std::abort();
            for (std::size_t i = 0; i < length; ++i) mix(static_cast<unsigned char>(name[i]));
        }
        every_.fold(folded);
        if ((compared_ >> static_cast<unsigned>(event.kind) & 1U) != 0) compared_digest_.fold(folded);
        if (inner_.takes(event.kind)) inner_.take(event);
    }
    void report_maths(MathsReport report) override {
        every_.fold(static_cast<uint64_t>(report) + 1000);
        compared_digest_.fold(static_cast<uint64_t>(report) + 1000);
    }
    void finish() override { inner_.finish(); }
    void flush() override { inner_.flush(); }

    uint64_t every() const { return every_.value(); }
    uint64_t compared() const { return compared_digest_.value(); }
    void forget() {
        every_ = Digest{};
        compared_digest_ = Digest{};
    }

private:
    struct Digest {
        void fold(uint64_t v) {
            digest = (digest ^ v) * 0x100000001B3ull;
            ++count;
        }
        uint64_t value() const { return digest ^ count; }
        uint64_t digest = 0xCBF29CE484222325ull;
        uint64_t count = 0;
    };

    Output& inner_;
    uint64_t compared_;
    Digest every_;
    Digest compared_digest_;
};

struct RunResult {
    int status;
    std::string message;
    SourceSpan where;
    uint64_t every;     // the digest of every event reported
    uint64_t compared;  // the digest of the events of the compared kinds
};

// Runs the input in the run of the digest, resumed steps at a time (0: all of
// them at once), every WAIT answered at once.
RunResult run_once(const uint8_t* data, std::size_t size, DigestOutput& digest, Run& run, uint64_t steps) {
    digest.forget();
    RunOptions options;
    options.token_budget = TokenBudget;
    start_run(run, memory_source(data, size), options);
    for (;;) {
        const Stop stop = resume(run, steps == 0 ? AllSteps : steps);
        if (stop == Stop::Finished || stop == Stop::Failed) break;
        if (stop == Stop::StepsSpent && steps == 0) std::abort();
    }
    const RunEnd end = end_run(run);
    if (end.status != 0 && end.status != 1) std::abort();
    if ((end.status == 1) != (end.message != nullptr)) std::abort();
    return {end.status, end.message != nullptr ? end.message : "", end.where, digest.every(), digest.compared()};
}

// A display that shows nothing and never waits, as kospelpng's, without the
// image. It checks what the screen may hold whenever it is given a turn.
class SilentDisplay : public Display {
public:
    bool open() override { return true; }
    void close() override {}
    bool update(const Screen& screen) override { return check(screen); }
    bool wait_for_key(const Screen& screen) override { return check(screen); }
    bool finish(const Screen& screen) override { return check(screen); }

private:
    static bool check(const Screen& screen) {
        if (screen.colour() < 0 || screen.colour() >= ScreenColours) std::abort();
        return true;
    }
};

DiscardSink Discard;
TraceOutput Trace(Discard, Delivery::Buffered);
Screen FuzzScreen;
SilentDisplay Silent;
DrawOutput Draw(FuzzScreen, Silent);

// Three runs, made once and started again for every input: into the trace,
// onto the screen with every event made, onto the screen as kospelpng's
// drawing takes events.
DigestOutput TracedDigest(Trace, DigestOutput::Taking::Everything, Draw.kinds());
DigestOutput DrawnDigest(Draw, DigestOutput::Taking::Everything, Draw.kinds());
DigestOutput TakenDigest(Draw, DigestOutput::Taking::AsInner, Draw.kinds());
const std::unique_ptr<Run> TracedRun = make_run(TracedDigest);
const std::unique_ptr<Run> DrawnRun = make_run(DrawnDigest);
const std::unique_ptr<Run> TakenRun = make_run(TakenDigest);

}  // namespace

namespace {

// The editor's warnings of the text just run: within the text, in order,
// each at an opener of its kind.
void check_text_warnings(const Run& run) {
    const LoadedView loaded = loaded_text(run);
    TextWarnings warnings{};
    scan_text_warnings(loaded.text, loaded.length, warnings);
    if (warnings.count < 0 || warnings.count > MaxTextWarnings) std::abort();
    for (int i = 0; i < warnings.count; ++i) {
        const TextWarning& w = warnings.items[i];
        if (w.start < 0 || w.end <= w.start || w.end > loaded.length) std::abort();
        if (i > 0 && warnings.items[i - 1].start > w.start) std::abort();
        const char opener = loaded.text[w.start];
        const bool loop = w.kind == TextWarningKind::LoopNotClosed;
        const bool otherwise = w.kind == TextWarningKind::ElseNotClosed;
        if (opener != (loop ? '{' : otherwise ? '!' : '(')) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzScreen.reset();
    const RunResult traced = run_once(data, size, TracedDigest, *TracedRun, 0);
    const auto same_end = [&traced](const RunResult& run) {
        return run.status == traced.status && run.where.start == traced.where.start &&
               run.where.end == traced.where.end && run.message == traced.message;
    };
    // Onto the screen with every event made, as in the trace, the run
    // stopped and resumed after every few steps (how many the input's first
    // byte says): a run must not depend on where it was stopped...
    FuzzScreen.reset();
    const uint64_t steps = size > 0 ? 1 + data[0] % 7 : 1;
    const RunResult drawn = run_once(data, size, DrawnDigest, *DrawnRun, steps);
    if (!same_end(drawn) || drawn.every != traced.every) std::abort();
    // ...and with only the events that change the screen, as kospelpng's
    // drawing takes them: the run takes other ways where nobody takes them,
    // and must end alike and draw the same.
    FuzzScreen.reset();
    const RunResult taken = run_once(data, size, TakenDigest, *TakenRun, 0);
    if (!same_end(taken) || taken.compared != traced.compared) std::abort();
    check_text_warnings(*TakenRun);
    return 0;
}
