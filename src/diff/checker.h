// kospeldiff's work once its command line is read: the reference's run, the
// actual programs' runs in their workers, and one line a program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diff/verdict.h"

namespace kospel {

struct CheckerSettings {
    Judging judging;         // how a verdict becomes a result
    int tolerance;           // pixels, see compare_pictures
    uint16_t seed;           // RAND's seed in every run
    int jobs;                // workers at a time
    bool json;               // JSON lines instead of lines for people
    std::string diff_image;  // where the picture of differences goes; empty for none
};

// Exit statuses: every program passed, one did not, and a usage error or a
// reference that cannot be read or run.
constexpr int AllPassed = 0;
constexpr int SomeFailed = 1;
constexpr int CannotCheck = 2;

// Checks every actual program against the reference and writes one line a
// program to standard output, in the order given; returns the exit status.
int check_programs(const CheckerSettings& settings, const std::string& reference,
                   const std::vector<std::string>& actuals);

// The difference image's name for one of several actual programs: the
// program's name without its folder and extension, put before the image's
// extension ("diff.png" and "a/tri.kos" give "diff-tri.png").
std::string difference_image_for(const std::string& image, const std::string& program);

}  // namespace kospel
