// A class's results for the places a teacher takes them to: a summary line,
// a CSV file for a gradebook, the results file of the Gradescope autograder,
// and an HTML page to look through, the pictures side by side.
#pragma once

#include <string>
#include <vector>

#include "diff/intake.h"
#include "diff/marks.h"
#include "diff/verdict.h"

namespace kospel {

// One program's result as the reports show it.
struct ReportEntry {
    std::string file;
    std::string learner;
    std::string name;  // unique in the class: its pictures' names
    Result result;
    double score;          // the mark's share, from 0 to 1
    Marks marks;           // what each item came to
    double likeness;       // the share of the scenes' ink that matched, from 0 to 1: of equal marks, the nearer
    std::string reason;    // empty for a pass
    bool has_picture;      // pictures/NAME.png was written
    bool has_differences;  // differences/NAME.png was written
    LearnerName who;       // as the course system wrote it; empty when no pattern matched
};

struct ClassResults {
    std::vector<ReportEntry> entries;  // in the order the programs were given
    std::vector<Skipped> skipped;
    std::vector<Absent> absent;  // learners without a program checked: a row each, marked 0
    std::string reference;
    bool reference_shown;  // the report holds reference.png
    double points = 1;     // what a program is worth: marks are scaled to it
};

// "13 of 25 passed" and how the others did.
std::string summary_line(const ClassResults& results);

// learner,file,result,score,reason,name,id with a header row; a row for
// each learner without a program checked after those checked.
std::string csv_text(const ClassResults& results);

// "missing" or "skipped".
const char* absent_result(const Absent& absent);

// A CSV cell: quoted where it must be, and a name that begins as a formula
// would kept as text.
std::string csv_cell(const std::string& value, bool guard_formula);

// The autograder's results.json: one test a program, worth points each;
// its output the summary and what was skipped.
std::string gradescope_text(const ClassResults& results, double points);

// The page: failures first, the lowest score first, then the passes.
std::string report_html(const ClassResults& results);

// A learner's page, learners/NAME.html beside the class's: their result,
// mark, items, pictures and reasons, and nobody else's.
std::string learner_html(const ClassResults& results, const ReportEntry& entry);

// Text as a page's text and as its attributes' values.
std::string html_escaped(const std::string& text);

// A file's name as part of a link: every byte but the plainest escaped.
std::string url_escaped(const std::string& name);

}  // namespace kospel
