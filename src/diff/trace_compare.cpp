// Comparing a trace line by line as it comes.
#include "diff/trace_compare.h"

namespace kospel {

bool TraceComparer::write(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length && !done_; ++i) take(text[i]);
    return true;
}

void TraceComparer::take(char c) {
    if (collecting_) {
        if (c == '\n') done_ = true;
        else if (actual_length_ + 1 < TraceTextCapacity) difference_.actual[actual_length_++] = c;
        return;
    }
    if (c != '\n') {
        if (actual_length_ + 1 < TraceTextCapacity) difference_.actual[actual_length_++] = c;
        if (line_same_ && position_ < length_ && reference_[position_] == c) ++position_;
        else line_same_ = false;
        return;
    }
    // The actual line has ended.
    if (line_same_ && line_start_ <= length_) {
        if (position_ < length_ && reference_[position_] == '\n') {
            ++line_;
            line_start_ = ++position_;
            actual_length_ = 0;
            return;
        }
        if (position_ == length_) {
            // The reference's trace ends here and the actual one goes on: the
            // next line is the first difference.
            ++line_;
            line_start_ = length_ + 1;
            actual_length_ = 0;
            line_same_ = false;
            return;
        }
    }
    found(line_start_ <= length_, true);
    done_ = true;
}

void TraceComparer::copy_reference_line(std::size_t from) {
    std::size_t n = 0;
    while (from + n < length_ && reference_[from + n] != '\n' && n + 1 < TraceTextCapacity) {
        difference_.expected[n] = reference_[from + n];
        ++n;
    }
    difference_.expected[n] = '\0';
}

void TraceComparer::found(bool has_expected, bool has_actual) {
    difference_.differs = true;
    difference_.line = line_;
    difference_.has_expected = has_expected;
    difference_.has_actual = has_actual;
    if (has_expected) copy_reference_line(line_start_);
    else difference_.expected[0] = '\0';
    if (!has_actual) actual_length_ = 0;
    difference_.actual[actual_length_] = '\0';
    // A line still being read goes on into the actual text.
    collecting_ = has_actual;
}

void TraceComparer::finish(TraceDifference& out) {
    if (!done_ && !collecting_) {
        if (line_same_ && line_start_ <= length_) {
            if (position_ < length_ && reference_[position_] == '\n') {
                // The actual trace ends a line short of the reference's.
                ++line_;
                line_start_ = position_ + 1;
                found(true, false);
            } else if (position_ < length_) {
                found(true, true);
            }
        } else {
            found(line_start_ <= length_, true);
        }
    }
    difference_.actual[actual_length_] = '\0';
    out = difference_;
}

}  // namespace kospel
