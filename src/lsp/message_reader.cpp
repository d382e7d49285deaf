// Framing of the protocol's messages.
#include "lsp/message_reader.h"

#include <algorithm>
#include <cctype>

namespace kospel {

namespace {

constexpr std::string_view LengthName = "content-length:";

// Where "Content-Length:" starts in line, in any case, or npos.
std::size_t find_length_name(std::string_view line) {
    if (line.size() < LengthName.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + LengthName.size() <= line.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < LengthName.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(line[i + k])) == LengthName[k];
        if (same) return i;
    }
    return std::string_view::npos;
}

// The decimal value after the name, blanks around it allowed; false for
// anything else, or for a value too large to be any body's length.
bool read_length(std::string_view value, std::size_t& length) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    std::size_t end = i;
    std::size_t result = 0;
    while (end < value.size() && value[end] >= '0' && value[end] <= '9') {
        if (end - i >= 18) return false;
        result = result * 10 + static_cast<std::size_t>(value[end] - '0');
        ++end;
    }
    if (end == i) return false;
    while (end < value.size() && (value[end] == ' ' || value[end] == '\t')) ++end;
    if (end != value.size()) return false;
    length = result;
    return true;
}

}  // namespace

void MessageReader::feed(std::string_view bytes) {
    // A body passed over is never kept.
    if (state_ == State::Discard) {
        const std::size_t skipped = std::min(length_, bytes.size());
        length_ -= skipped;
        bytes.remove_prefix(skipped);
        if (length_ == 0) state_ = State::Header;
    }
    buffer_.append(bytes);
}

void MessageReader::compact() {
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

// Reads header lines while whole ones are held. True when a frame is ready:
// a malformed header told, or the blank line after a good one reached.
bool MessageReader::read_header(Frame& frame) {
    for (;;) {
        const std::size_t newline = buffer_.find('\n', start_);
        if (newline == std::string::npos) {
            if (buffer_.size() - start_ <= MaxHeaderLine) return false;
            // A line that never ends: pass over what is held, and tell it.
            start_ = buffer_.size();
            has_length_ = false;
            header_junk_ = false;
            header_lines_ = false;
            frame = Frame{Frame::Kind::Malformed, {}, "header line too long"};
            return true;
        }
        std::string_view line(buffer_.data() + start_, newline - start_);
        start_ = newline + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            if (!has_length_) {
                // A blank line where no header stands before it is no frame;
                // one after other headers is a frame without its length.
                if (!header_lines_) continue;
                header_junk_ = false;
                header_lines_ = false;
                frame = Frame{Frame::Kind::Malformed, {}, "header without Content-Length"};
                return true;
            }
            has_length_ = false;
            header_lines_ = false;
            if (header_junk_) {
                header_junk_ = false;
                frame = Frame{Frame::Kind::Malformed, {}, "header line not understood"};
                state_ = length_ > max_body_ ? State::Discard : State::Body;
                return true;
            }
            if (length_ > max_body_) {
                state_ = State::Discard;
                frame = Frame{Frame::Kind::Malformed, {}, "message body too large"};
                return true;
            }
            state_ = State::Body;
            return false;
        }
        header_lines_ = true;
        // The length may stand behind the remains of a message that was cut
        // short; taking it from there finds the next frame at once.
        const std::size_t at = find_length_name(line);
        if (at != std::string_view::npos) {
            if (at > 0) header_junk_ = true;
            std::size_t length = 0;
            if (read_length(line.substr(at + LengthName.size()), length)) {
                length_ = length;
                has_length_ = true;
            } else {
                header_junk_ = true;
            }
            continue;
        }
        // Other headers (Content-Type) say nothing the server needs; a line
        // with no colon is none.
        if (line.find(':') == std::string_view::npos) header_junk_ = true;
    }
}

bool MessageReader::next(Frame& frame) {
    for (;;) {
        switch (state_) {
        case State::Header:
            if (read_header(frame)) {
                if (state_ == State::Discard) {
                    // Pass over what of the body is already held.
                    const std::size_t skipped = std::min(length_, buffer_.size() - start_);
                    start_ += skipped;
                    length_ -= skipped;
                    if (length_ == 0) state_ = State::Header;
                }
                compact();
                return true;
            }
            if (state_ == State::Header) {
                compact();
                return false;
            }
            break;
        case State::Body:
            if (buffer_.size() - start_ < length_) {
                compact();
                return false;
            }
            frame = Frame{Frame::Kind::Body, buffer_.substr(start_, length_), {}};
            start_ += length_;
            state_ = State::Header;
            compact();
            return true;
        case State::Discard:
            return false;
        }
    }
}

}  // namespace kospel
