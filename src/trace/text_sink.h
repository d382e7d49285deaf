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

    // How many characters the room last given holds, at least the length
    // asked for; 0 when the sink promises no more than that length.
    virtual std::size_t room_left() const { return 0; }

    // Whether line_done delivers each line as it comes (a terminal). A sink
    // that holds lines back may be given many at once, filled into its room.
    virtual bool delivers_lines() const { return true; }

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
