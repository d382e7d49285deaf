// A text sink that compares a run's trace with the reference's as it is
// written, keeping nothing of it but the line being compared: an actual
// program's trace may be long, and only its first difference is wanted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trace/text_sink.h"
#include "trace/trace_output.h"

namespace kospel {

// Lines longer than this are cut in the report; trace lines are shorter.
constexpr std::size_t TraceTextCapacity = 2 * TraceLineCapacity;

// The first line where two traces differ. Lines are numbered as in a file of
// kospeltr's output, whose first line is empty (every line begins with a line
// break). A trace that ends where the other goes on has no line there.
struct TraceDifference {
    bool differs;
    int64_t line;                      // from 1
    bool has_expected;                 // the reference's trace has this line
    bool has_actual;                   // the actual program's trace has it
    char expected[TraceTextCapacity];  // the lines, cut to fit, terminated
    char actual[TraceTextCapacity];
};

class TraceComparer : public TextSink {
public:
    // The reference's trace must outlive the comparer.
    TraceComparer(const char* reference, std::size_t length) : reference_(reference), length_(length) {}

    bool write(const char* text, std::size_t length) override;

    // The trace has ended: gives the first difference, if any.
    void finish(TraceDifference& out);

    // Whether a difference is known already, in a finished line or in the
    // one being read, and the number of that line (or of the line being
    // read, while there is none): so that a run can tell which of its
    // events wrote the first differing line.
    bool differs() const { return difference_.differs || !line_same_; }
    int64_t line() const { return difference_.differs ? difference_.line : line_; }

private:
    void take(char c);
    void found(bool has_expected, bool has_actual);
    void copy_reference_line(std::size_t from);

    const char* reference_;
    std::size_t length_;
    int64_t line_ = 1;               // the line being compared
    std::size_t line_start_ = 0;     // where it begins in the reference; past length_ when it has none
    std::size_t position_ = 0;       // the reference's next character to compare
    bool line_same_ = true;          // the actual line so far equals the reference's
    std::size_t actual_length_ = 0;  // characters of the actual line held
    bool collecting_ = false;        // a difference is found: the rest of its actual line is read
    bool done_ = false;              // the difference is complete; the rest is ignored
    TraceDifference difference_{};
};

}  // namespace kospel
