// kospeldiff's check of one answer against a reference, both given as texts
// in memory: for a program that embeds the checker (the Python package) and
// wants the verdict of one answer rather than lines on standard output. The
// checks are kospeldiff's own, in worker processes, so an answer that loops
// for ever or crashes is stopped at its limit and told, never taken down
// with its caller.
#pragma once

#include <cstddef>
#include <string>

#include "diff/checker.h"

namespace kospel {

// What came of the check: the verdict's JSON object, as kospeldiff --json
// writes it for the answer (its file and learner named name), or, when the
// reference itself cannot be run to its end, why not ("the reference ...
// stopped by an error at line 1, column 7: ..."), with the JSON left empty.
struct AnswerCheck {
    std::string json;
    std::string reference_problem;
};

// Only the settings' judging, tolerance and seed are read.
AnswerCheck check_answer(const unsigned char* reference, std::size_t reference_size, const unsigned char* answer,
                         std::size_t answer_size, const char* name, const CheckerSettings& settings);

}  // namespace kospel
