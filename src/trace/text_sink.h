// Where trace text goes: standard output for kospeltr, memory for a page.
#pragma once

#include <cstddef>

namespace kospel {

class TextSink {
public:
    virtual ~TextSink() = default;

    virtual void write(const char* text, std::size_t length) = 0;

    // Room for length characters in the sink's own buffer, to be filled in
    // place and then given with wrote(); nullptr when there is none, and the
    // text goes through write() instead.
    virtual char* room(std::size_t) { return nullptr; }
    virtual void wrote(std::size_t) {}

    // A whole trace line has been written; false once any delivery has
    // failed.
    virtual bool line_done() { return true; }

    // Delivers whatever is held back. False once any delivery has failed:
    // the sink then takes no more, and the trace is not whole.
    virtual bool flush() { return true; }

    // False once any delivery has failed.
    virtual bool healthy() const { return true; }
};

}  // namespace kospel
