// A text sink that keeps everything given to it, for tests that read a trace.
#pragma once

#include <string>

#include "trace/text_sink.h"

namespace kospel {

struct StringSink : TextSink {
    std::string text;
    bool write(const char* from, std::size_t length) override {
        text.append(from, length);
        return true;
    }
};

}  // namespace kospel
