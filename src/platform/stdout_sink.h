// Standard output for the trace, through a fixed buffer: held back when it
// goes to a file or a pipe, delivered line by line on a terminal. A failed
// write is remembered, and nothing more is written after it.
#pragma once

#include <cstddef>

#include "trace/text_sink.h"

namespace kospel {

class StdoutSink : public TextSink {
public:
    explicit StdoutSink(int descriptor);

    bool write_line(const char* text, std::size_t length) override;
    char* room(std::size_t length) override;
    bool wrote_line(std::size_t length) override {
        used_ += length;
        if (line_buffered_) flush();
        return !failed_;
    }
    std::size_t room_left() const override { return Capacity - used_; }
    bool delivers_lines() const override { return line_buffered_; }
    // Out of line, so that a line added to the buffer costs no more than
    // the copy.
    [[gnu::noinline]] bool flush() override;

private:
    static constexpr std::size_t Capacity = 1 << 16;

    int descriptor_;        // where the bytes go
    bool line_buffered_;    // a terminal: deliver every line at once
    bool failed_ = false;   // a write has failed; nothing more is tried
    std::size_t used_ = 0;  // bytes held in buffer_
    char buffer_[Capacity];
};

}  // namespace kospel
