// The page's side of the module, as one object the worker's script makes
// once and passes to every entry point: the run the page shows, the check of
// the program as it is typed, and what the script asks of either afterwards.
// Nothing of it lives in static storage, so two of them could live in one
// module, and what an entry point reads or changes is in its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/run.h"
#include "draw/screen.h"
#include "frame/run_sequence.h"
#include "frame/text_warnings.h"
#include "page_session.h"

namespace kospel {

// A frame of the run the page shows, filled by kospel_present and read by the
// script from the module's memory in one go: the screen's pixels and palette,
// the turtle, the place just run (byte offsets in the program as given, -1
// for none), and where the run stands on its timeline. Each row is a field:
// its name, its type and what it holds; the script reads the layout
// (kospel_frame_layout) rather than knowing it.
#define KOSPEL_FRAME_FIELDS(X)                                                                \
    X(step, double)          /* the step the run stands at */                                 \
    X(horizon, double)       /* the furthest step it has reached */                           \
    X(pixels, uint32_t)      /* where the screen's colour indices are, a row after another */ \
    X(pixel_count, uint32_t) /* how many of them */                                           \
    X(palette, uint32_t)     /* where the colours are, three levels each */                   \
    X(palette_bytes, uint32_t)                                                                \
    X(x, int32_t) /* the turtle */                                                            \
    X(y, int32_t)                                                                             \
    X(heading, int32_t)                                                                       \
    X(pen_down, int32_t)                                                                      \
    X(mark_from, int32_t) /* the place just run, in the program as given */                   \
    X(mark_to, int32_t)

struct PageFrame {
#define KOSPEL_FRAME_MEMBER(name, type) type name;
    KOSPEL_FRAME_FIELDS(KOSPEL_FRAME_MEMBER)
#undef KOSPEL_FRAME_MEMBER
    uint8_t palette_levels[ScreenColours * 3];
};

// A check's run, with nothing to tell.
struct CheckRun {
    SilentOutput output;
    std::unique_ptr<Run> run = make_run(output);
    RunEnd end = {0, nullptr, {0, 0}};
};

struct Playground {
    PageSession session;
    CheckRun check;
    RunEnd session_end = {0, nullptr, {0, 0}};
    // The run or check the script asks about (its loaded text, its error):
    // the latest one.
    const Run* latest = nullptr;
    const RunEnd* latest_end = nullptr;
    PageFrame frame = {};
    // The trace asked for last, kept until the script has read it.
    TracePart asked_trace{std::string(), false};
    // The check's warnings, scanned when the script asks.
    TextWarnings warnings = {0, false, {}};
    // The frame's layout, as the script reads it.
    std::string frame_layout;
    // The latest analysis of a program (analysis_export.cpp), as JSON.
    std::string analysis_json;

    const Run& latest_run() const { return latest != nullptr ? *latest : *check.run; }
};

}  // namespace kospel
