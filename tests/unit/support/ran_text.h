// A program text run to its end with a given output, WAITs answered at once,
// and the run kept for what the test asks of it afterwards.
#pragma once

#include <memory>
#include <string>

#include "frame/run_sequence.h"

namespace kospel {

struct RanText {
    std::unique_ptr<Run> run;
    RunEnd end;

    // The loaded text, and the part of it a span covers ("?" for a span
    // outside it).
    std::string loaded() const {
        const LoadedView view = loaded_text(*run);
        return std::string(view.text, static_cast<std::size_t>(view.length));
    }
    std::string covered(SourceSpan span) const {
        const std::string text = loaded();
        if (span.start < 0 || span.end < span.start || static_cast<std::size_t>(span.end) > text.size()) return "?";
        return text.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.end - span.start));
    }
    std::string message() const { return end.message != nullptr ? end.message : ""; }
};

inline RanText run_text(Output& output, const std::string& program, const RunOptions& options = RunOptions{}) {
    RanText ran{make_run(output), RunEnd{}};
    start_run(*ran.run, memory_source(reinterpret_cast<const unsigned char*>(program.data()), program.size()), options);
    ran.end = run_to_end(*ran.run);
    return ran;
}

}  // namespace kospel
