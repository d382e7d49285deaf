// The checker's lines on standard output and standard error, each checked as
// it is written: a result lost to a full disk or a closed pipe is a failure
// the checker reports, never a silent short list. The bytes of names and
// messages that would control a terminal are shown visibly, a line break or
// a carriage return in a name included, so that every program's line stays
// one line and says what it says: on a terminal, and in a file or a pipe
// too, where a script reading the lines would otherwise take a forged line
// for a result. JSON lines escape what they must themselves, and stay exact
// but on a terminal.
#pragma once

#include <string>

namespace kospel {

class ResultStream {
public:
    // escape_always: lines for people, escaped wherever they go.
    ResultStream(int descriptor, bool escape_always);

    // Writes the line and its line end; false once a write has failed, with
    // the system's reason kept.
    bool write_line(const std::string& line);

    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    int descriptor_;
    bool escape_;
    int error_ = 0;
};

// Writes "kospeldiff: " and the message to standard error, visibly.
void tell(const std::string& message);

}  // namespace kospel
