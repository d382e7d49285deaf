// The rows of the course systems' grade imports.
#include "diff/gradebooks.h"

#include <cstdio>

namespace kospel {

namespace {

// Turns a class's results into CSV text for two course systems. rows_of puts checked learners and
// then absent ones, with grade 0, into one list, and moodle_text and canvas_text each format that
// list under their own header. A learner without an id goes to left_out instead of the text, so
// left_out must point to a vector.
std::string points_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// One learner's row as both systems take it: who, the grade, and why.
struct GradeRow {
    // Both pointers lead into the ClassResults given to rows_of, which must outlive the rows.
    const std::string* learner;
    const LearnerName* who;
    double grade;
    std::string feedback;
};

std::vector<GradeRow> rows_of(const ClassResults& results, double points) {
    std::vector<GradeRow> rows;
    for (const ReportEntry& e : results.entries) {
        std::string feedback = result_name(e.result);
        if (!e.reason.empty()) feedback += ": " + e.reason;
        // The score scales the points: 0.75 of 20 gives 15.
        rows.push_back({&e.learner, &e.who, e.score * points, feedback});
    }
    for (const Absent& a : results.absent)
        rows.push_back({&a.learner, &a.who, 0, std::string(absent_result(a)) + ": " + a.reason});
    return rows;
}

}  // namespace

std::string moodle_text(const ClassResults& results, double points, std::vector<std::string>* left_out) {
    std::string text = "Identifier,Full name,Grade,Maximum Grade,Feedback comments\r\n";
    for (const GradeRow& row : rows_of(results, points)) {
        if (row.who->id.empty()) {
            left_out->push_back(*row.learner);
            continue;
        }
        text += csv_cell("Participant " + row.who->id, true) + "," + csv_cell(row.who->name, true) + "," +
                points_text(row.grade) + "," + points_text(points) + "," + csv_cell(row.feedback, true) + "\r\n";
    }
    return text;
}

std::string canvas_text(const ClassResults& results, double points, std::vector<std::string>* left_out) {
    std::string assignment = results.reference;
    // "tests/house.kos" loses its folder, then its last extension, and gives "house". A dot in
    // first place is kept, so ".kos" does not become an empty heading.
    const std::size_t slash = assignment.rfind('/');
    if (slash != std::string::npos) assignment.erase(0, slash + 1);
    const std::size_t dot = assignment.rfind('.');
    if (dot != std::string::npos && dot > 0) assignment.erase(dot);
    std::string text = "Student,ID,SIS User ID,SIS Login ID,Section," + csv_cell(assignment, true) + "\r\n";
    for (const GradeRow& row : rows_of(results, points)) {
        if (row.who->id.empty()) {
            left_out->push_back(*row.learner);
            continue;
        }
        // The four commas leave the two SIS columns and Section empty, so the grade falls under
        // the assignment.
        text += csv_cell(row.who->name, true) + "," + csv_cell(row.who->id, true) + ",,,," + points_text(row.grade) +
                "\r\n";
    }
    return text;
}

}  // namespace kospel
