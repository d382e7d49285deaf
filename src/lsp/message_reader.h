// The protocol's framing: each message is a few header lines, a blank line
// and a body of exactly Content-Length bytes. The reader takes bytes as they
// come and hands out whole bodies, or tells of a frame it could not read and
// finds the next one, so that one bad message never stops the server; what it
// keeps is bounded whatever it is given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kospel {

// A body larger than this is passed over unread. A 10 MB program written as
// a JSON string, escapes and all, fits with room to spare.
inline constexpr std::size_t MaxMessageBody = std::size_t{64} << 20;
// A header line longer than this is no header any client sends.
inline constexpr std::size_t MaxHeaderLine = 8192;

struct Frame {
    enum class Kind { Body, Malformed };
    Kind kind;
    std::string body;     // the message's body (Body)
    std::string problem;  // what was wrong (Malformed)
};

class MessageReader {
public:
    explicit MessageReader(std::size_t max_body = MaxMessageBody) : max_body_(max_body) {}

    void feed(std::string_view bytes);

    // The next frame, if the bytes fed so far complete one.
    bool next(Frame& frame);

    // Bytes held and not yet handed out.
    std::size_t held() const { return buffer_.size() - start_; }

private:
    enum class State { Header, Body, Discard };
    bool read_header(Frame& frame);
    void compact();

    std::size_t max_body_;
    std::string buffer_;            // bytes fed, from start_ on not yet read
    std::size_t start_ = 0;
    State state_ = State::Header;
    std::size_t length_ = 0;        // the body's length (Body), or the bytes still to pass over (Discard)
    bool has_length_ = false;       // a Content-Length line was read in this header
    bool header_junk_ = false;      // a line of this header was no header
    bool header_lines_ = false;     // a line of this header has been read
};

}  // namespace kospel
