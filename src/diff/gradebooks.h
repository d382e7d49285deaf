// Grades back to the course systems, as each documents its import of a
// CSV file: Moodle's grading worksheet of an assignment, matched by the
// participant number its download puts in each learner's folder, and
// Canvas's gradebook, matched by the user id its download puts in each
// file's name. A learner whose name carries no such number cannot be
// matched, and is left out with a word to the teacher.
#pragma once

#include <string>
#include <vector>

#include "diff/reports.h"

namespace kospel {

// Identifier,Full name,Grade,Maximum Grade,Feedback comments: a row a
// learner with a participant number, the grade in points.
std::string moodle_text(const ClassResults& results, double points, std::vector<std::string>* left_out);

// Student,ID,SIS User ID,SIS Login ID,Section and a column for the
// assignment, named as the reference is without its extension.
std::string canvas_text(const ClassResults& results, double points, std::vector<std::string>* left_out);

}  // namespace kospel
