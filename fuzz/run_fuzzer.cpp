// The fuzzing target: every input is a whole source file, interpreted once into
// the trace and twice onto the screen, each within an action budget: once
// with every event made, once with only those that change the screen. Besides the
// sanitizers' checks, the runs must end alike at the same place and report
// the same events (the last, the same events of the kinds it hears): the
// interpreter may not depend on its output, on what it hears, or on an
// earlier run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// Keeps no text, but checks that every line stays within the line buffer.
// Every other line is formatted in place, into room of exactly the promised
// size, so that both ways of writing a line are checked.
class DiscardSink : public TextSink {
public:
    bool write_line(const char*, std::size_t length) override {
        check(length);
        return true;
    }
    char* room(std::size_t length) override {
        if (length > sizeof line_) std::abort();
        in_place_ = !in_place_;
        return in_place_ ? line_ : nullptr;
    }
    bool wrote_line(std::size_t length) override {
        check(length);
        return true;
    }

private:
    static void check(std::size_t length) {
        if (length == 0 || length >= TraceLineCapacity) std::abort();
    }

    bool in_place_ = false;
    char line_[TraceLineCapacity];
};

// The kinds of event an output hears, as bits.
uint64_t kinds_heard_by(const Output& output) {
    uint64_t kinds = 0;
    for (int kind = 0; kind < EventKindCount; ++kind)
        if (output.hears(static_cast<EventKind>(kind))) kinds |= uint64_t{1} << kind;
    return kinds;
}

// Passes everything on to the output under test and folds the events into
// digests, so that two runs can be compared without keeping their events:
// one of every event, one of the events of the kinds given. It hears every
// kind, or, told to, only what the output under test hears, so that the run
// leaves out what nobody hears.
class DigestOutput : public Output {
public:
    enum class Hearing { Everything, AsInner };

    DigestOutput(Output& inner, Hearing hearing, uint64_t compared) : inner_(inner), compared_(compared) {
        if (hearing == Hearing::AsInner) hear_only(kinds_heard_by(inner));
    }

    bool set_up_display() override { return inner_.set_up_display(); }
    void restore_display() override { inner_.restore_display(); }
    void report(const Event& event) override {
        if (!hears(event.kind)) std::abort();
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
        inner_.report(event);
    }
    void report_maths(MathsReport report) override {
        every_.fold(static_cast<uint64_t>(report) + 1000);
        compared_digest_.fold(static_cast<uint64_t>(report) + 1000);
    }
    void wait_for_key() override { inner_.wait_for_key(); }
    void finish_run() override { inner_.finish_run(); }
    void close_output() override { inner_.close_output(); }

    uint64_t every() const { return every_.value(); }
    uint64_t compared() const { return compared_digest_.value(); }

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
    const char* message;
    SourceSpan where;
    uint64_t every;     // the digest of every event reported
    uint64_t compared;  // the digest of the events of the compared kinds
};

RunResult run_once(const uint8_t* data, std::size_t size, Output& output, DigestOutput::Hearing hearing,
                   uint64_t compared) {
    DigestOutput digest(output, hearing, compared);
    const RunEnd end = run_source_text(data, size, digest, TokenBudget);
    if (end.status != 0 && end.status != 1) std::abort();
    if ((end.status == 1) != (end.message != nullptr)) std::abort();
    return {end.status, end.message, end.where, digest.every(), digest.compared()};
}

// A display that shows nothing and never waits, as kospelpng's, without the
// image. It checks what the screen may hold after every event it is given:
// every event, or, as kospelpng's, only those that change the screen.
class SilentDisplay : public Display {
public:
    enum class Updates { Every, ScreenChanges };

    explicit SilentDisplay(Updates updates) : updates_(updates) {}

    bool open() override { return true; }
    void close() override {}
    bool update(const Screen& screen) override { return check(screen); }
    bool needs_every_update() const override { return updates_ == Updates::Every; }
    bool wait_for_key(const Screen& screen) override { return check(screen); }
    bool finish(const Screen& screen) override { return check(screen); }

private:
    static bool check(const Screen& screen) {
        if (screen.colour() < 0 || screen.colour() >= ScreenColours) std::abort();
        return true;
    }

    Updates updates_;
};

DiscardSink Discard;
TraceOutput Trace(Discard, nullptr);
Screen FuzzScreen;
SilentDisplay Silent(SilentDisplay::Updates::Every);
DrawOutput Draw(FuzzScreen, Silent);
SilentDisplay Quiet(SilentDisplay::Updates::ScreenChanges);
DrawOutput QuietDraw(FuzzScreen, Quiet);

// The message of the first run is copied, since the second may overwrite the
// MessageBuffer it points into.
char FirstMessage[256];

}  // namespace

namespace {

// The editor's warnings of the text just run: within the text, in order,
// each at an opener of its kind.
void check_text_warnings() {
    const LoadedText loaded = loaded_text();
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
    using Hearing = DigestOutput::Hearing;
    const uint64_t drawn_kinds = kinds_heard_by(QuietDraw);
    FuzzScreen.reset();
    const RunResult traced = run_once(data, size, Trace, Hearing::Everything, drawn_kinds);
    if (traced.message != nullptr) {
        if (strnlen(traced.message, sizeof FirstMessage) == sizeof FirstMessage) std::abort();
        std::strcpy(FirstMessage, traced.message);
    }
    const auto same_end = [&traced](const RunResult& run) {
        if (run.status != traced.status) return false;
        if (run.where.start != traced.where.start || run.where.end != traced.where.end) return false;
        return traced.message == nullptr || std::strcmp(run.message, FirstMessage) == 0;
    };
    // Onto the screen with every event made, as in the trace...
    FuzzScreen.reset();
    const RunResult drawn = run_once(data, size, Draw, Hearing::Everything, drawn_kinds);
    if (!same_end(drawn) || drawn.every != traced.every) std::abort();
    // ...and with only the events that change the screen, as kospelpng's
    // drawing hears them: the run takes other ways where nobody hears, and
    // must end alike and draw the same.
    FuzzScreen.reset();
    const RunResult heard = run_once(data, size, QuietDraw, Hearing::AsInner, drawn_kinds);
    if (!same_end(heard) || heard.compared != traced.compared) std::abort();
    check_text_warnings();
    return 0;
}
