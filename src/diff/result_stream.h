// The checker's lines on standard output and standard error, each checked as
// it is written: a result lost to a full disk or a closed pipe is a failure
// the checker reports, never a silent short list. On a terminal the bytes of
// names and messages that would control it are shown visibly, a line break
// in a name included, so that every program's line stays one line and says
// what it says.
#pragma once

#include <string>

namespace kospel {

class ResultStream {
public:
    explicit ResultStream(int descriptor);

    // Writes the line and its line end; false once a write has failed, with
    // the system's reason kept.
    bool write_line(const std::string& line);

    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    int descriptor_;
    bool terminal_;
    int error_ = 0;
};

// Writes "kospeldiff: " and the message to standard error, visibly on a
// terminal.
void tell(const std::string& message);

}  // namespace kospel
