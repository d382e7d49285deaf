// The trace of a page run: kept in a fixed buffer and handed to the page in
// pieces, whenever the buffer fills, a frame is shown or the run ends.
#pragma once

#include <cstddef>

#include "trace/text_sink.h"

namespace kospel {

class TraceBuffer : public TextSink {
public:
    bool write_line(const char* text, std::size_t length) override;
    // The trace formats each line straight into the buffer, as into the
    // standard output's, with no copy between.
    char* room(std::size_t length) override;
    bool wrote_line(std::size_t length) override {
        used_ += length;
        return true;
    }
    // Lines are held until a frame, a wait or the end: the trace may fill
    // the whole room with lines before it hands them over.
    std::size_t room_left() const override { return Capacity - used_; }
    bool delivers_lines() const override { return false; }
    bool flush() override;

private:
    static constexpr std::size_t Capacity = 1 << 18;

    std::size_t used_ = 0;  // bytes held in buffer_
    char buffer_[Capacity];
};

}  // namespace kospel
