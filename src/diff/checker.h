// kospeldiff's work once its command line is read: the reference's run, the
// programs' runs in their workers, one line a program, and the reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diff/intake.h"
#include "diff/marks.h"
#include "diff/verdict.h"

namespace kospel {

struct CheckerSettings {
    Judging judging;          // how a verdict becomes a result
    int tolerance;            // pixels, see SceneComparer
    uint16_t seed;            // RAND's seed in every run
    int jobs;                 // workers at a time
    bool json;                // JSON lines instead of lines for people
    std::string diff_image;   // where the picture of differences goes; empty for none
    std::string csv;          // the gradebook's file; empty for none
    std::string gradescope;   // the autograder's results file; empty for none
    std::string report;       // the report's folder; empty for none
    std::string moodle;       // Moodle's grading worksheet to upload; empty for none
    std::string canvas;       // Canvas's gradebook to import; empty for none
    bool csv_bom;             // the CSV file begins with a byte-order mark
    double points;            // what a program is worth: its mark is scaled to it
    std::vector<Item> items;  // the rubric's; empty for the default items
    std::string rubric;       // the rubric's file, for its problems; empty for none
};

// Exit statuses: every program passed, one did not, and a usage error, a
// reference that cannot be read or run, or a result that could not be
// written whole.
constexpr int AllPassed = 0;
constexpr int SomeFailed = 1;
constexpr int CannotCheck = 2;

// Checks every program of the intake against the reference and writes one
// line a program to standard output, in the order given; returns the exit
// status.
int check_programs(const CheckerSettings& settings, const std::string& reference, const Intake& intake);

// Writes the autograder's results for a check that found no program at all,
// so that the learner is told, with a test marked 0 that says why; false
// after a message when it cannot.
bool write_empty_gradescope(const CheckerSettings& settings, const std::string& reference, const Intake& intake);

// The difference image's name for one of several programs: the program's
// unique name in the class put before the image's extension ("diff.png" and
// "tri" give "diff-tri.png").
std::string difference_image_for(const std::string& image, const std::string& name);

}  // namespace kospel
