// The fuzzing target: every input is a whole source file, interpreted once into
// the trace and once onto the screen, each within an action budget. Besides
// the sanitizers' checks, the two runs must end alike and report the same
// events: the interpreter may not depend on its output or on an earlier run.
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

// Passes everything on to the output under test and folds the events into a
// digest, so that two runs can be compared without keeping their events.
class DigestOutput : public Output {
public:
    explicit DigestOutput(Output& inner) : inner_(inner) {}

    bool set_up_display() override { return inner_.set_up_display(); }
    void restore_display() override { inner_.restore_display(); }
    void report(const Event& event) override {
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
        ++events_;
        inner_.report(event);
    }
    void report_maths(MathsReport report) override { mix(static_cast<uint64_t>(report) + 1000); }
    void wait_for_key() override { inner_.wait_for_key(); }
    void finish_run() override { inner_.finish_run(); }
    void close_output() override { inner_.close_output(); }

    uint64_t digest() const { return digest_ ^ events_; }

private:
    void mix(uint64_t v) { digest_ = (digest_ ^ v) * 0x100000001B3ull; }

    Output& inner_;
    uint64_t digest_ = 0xCBF29CE484222325ull;
    uint64_t events_ = 0;
};

struct RunResult {
    int status;
    const char* message;
    uint64_t digest;
};

RunResult run_once(const uint8_t* data, std::size_t size, Output& output) {
    DigestOutput digest(output);
    const RunEnd end = run_source_text(data, size, digest, TokenBudget);
    if (end.status != 0 && end.status != 1) std::abort();
    if ((end.status == 1) != (end.message != nullptr)) std::abort();
    return {end.status, end.message, digest.digest()};
}

// A display that shows nothing and never waits, as kospelpng's, without the
// image. It checks what the screen may hold after every event.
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
TraceOutput Trace(Discard, nullptr);
Screen FuzzScreen;
SilentDisplay Silent;
DrawOutput Draw(FuzzScreen, Silent);

// The message of the first run is copied, since the second may overwrite the
// MessageBuffer it points into.
char FirstMessage[256];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzScreen.reset();
    const RunResult traced = run_once(data, size, Trace);
    if (traced.message != nullptr) {
        if (strnlen(traced.message, sizeof FirstMessage) == sizeof FirstMessage) std::abort();
        std::strcpy(FirstMessage, traced.message);
    }
    const RunResult drawn = run_once(data, size, Draw);
    if (drawn.status != traced.status || drawn.digest != traced.digest) std::abort();
    if (traced.message != nullptr && std::strcmp(drawn.message, FirstMessage) != 0) std::abort();
    return 0;
}
