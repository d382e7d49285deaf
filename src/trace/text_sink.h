// Where trace text goes: standard output for kospeltr, memory for a page.
#pragma once

#include <cstddef>

namespace kospel {

class TextSink {
public:
    virtual ~TextSink() = default;

    // One whole trace line. False once any delivery has failed: the sink
    // then takes no more, and the trace is not whole.
    virtual bool write_line(const char* text, std::size_t length) = 0;

    // Room for length characters in the sink's own buffer, to be filled in
    // place with one whole line and then given with wrote_line(); nullptr
    // when there is none, and the line goes through write_line() instead.
    virtual char* room(std::size_t) { return nullptr; }
    virtual bool wrote_line(std::size_t) { return true; }

    // How many characters the room last given holds, at least the length
    // asked for; 0 when the sink promises no more than that length.
    virtual std::size_t room_left() const { return 0; }

    // Whether the sink delivers each line as it comes (a terminal). One that
    // holds lines back may be given many whole lines at once, filled into
    // its room one after another and handed over with one wrote_line().
    virtual bool delivers_lines() const { return true; }

    // Delivers whatever is held back; false once any delivery has failed.
    virtual bool flush() { return true; }
};

}  // namespace kospel
