// Where trace text goes: standard output for kospeltr, memory for the checker,
// the page's script for the page.
#pragma once

#include <cstddef>

namespace kospel {

class TextSink {
public:
    virtual ~TextSink() = default;

    // Delivers these bytes, one or more whole lines; false once any delivery
    // has failed, and the trace is then not whole.
    virtual bool write(const char* text, std::size_t length) = 0;
};

}  // namespace kospel
