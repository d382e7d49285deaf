// Standard output for the trace: on a terminal the control characters of
// names are shown visibly, elsewhere every byte is exact. A descriptor left
// non-blocking is waited for when full. A failed write is remembered, and
// nothing more is written after it.
#pragma once

#include <cstddef>

#include "platform/visible_text.h"
#include "trace/text_sink.h"

namespace kospel {

class StdoutSink : public TextSink {
public:
    explicit StdoutSink(int descriptor);

    bool write(const char* text, std::size_t length) override;

    // Whether the descriptor is a terminal, where someone watches each line.
    bool is_terminal() const { return terminal_; }

private:
    static constexpr std::size_t ShownPiece = 4096;  // bytes made visible at a time

    int descriptor_;                          // where the bytes go
    bool terminal_;                           // a terminal: shown visibly
    bool failed_ = false;                     // a write has failed; nothing more is tried
    char shown_[VisibleGrowth * ShownPiece];  // a piece of text as a terminal shows it
};

}  // namespace kospel
