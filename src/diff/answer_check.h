// kospeldiff's check of one answer against a reference, both given as texts
// in memory: for a program that embeds the checker (the Python package) and
// wants the verdict of one answer rather than lines on standard output. The
// runs happen in worker processes, as kospeldiff's do, so an answer that
// loops for ever or crashes is stopped at the time limit and told, never
// taken down with its caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "diff/verdict.h"

namespace kospel {

struct AnswerCheckSettings {
    Judging judging;  // how the verdict becomes a result
    int tolerance;    // pixels, see compare_pictures
    uint16_t seed;    // RAND's seed in both runs
};

// What came of the check: the verdict's JSON object, as kospeldiff --json
// writes it for the answer (named name), or, when the reference itself
// cannot be run to its end, why not ("the reference fails: ..."), with the
// JSON left empty.
struct AnswerCheck {
    std::string json;
    std::string reference_problem;
};

AnswerCheck check_answer(const unsigned char* reference, std::size_t reference_size, const unsigned char* answer,
                         std::size_t answer_size, const char* name, const AnswerCheckSettings& settings);

}  // namespace kospel
