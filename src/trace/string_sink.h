// A text sink that keeps everything given to it in memory: the trace a
// caller reads back whole (the page's replays, Python, tests).
#pragma once

#include <cstddef>
#include <string>

#include "trace/text_sink.h"

namespace kospel {

struct StringSink final : TextSink {
    std::string text;
    bool write(const char* from, std::size_t length) override {
        text.append(from, length);
        return true;
    }
};

}  // namespace kospel
