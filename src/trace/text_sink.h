// Where trace text goes: standard output for kospeltr, memory for a page.
#pragma once

#include <cstddef>

class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void write(const char* text, std::size_t length) = 0;
    // A whole trace line has been written.
    virtual void line_done() {}
    // Delivers whatever is held back; a failure stops the run.
    virtual void flush() {}
};
