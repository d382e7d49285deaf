// Writing the reports.
#include "diff/reports.h"

#include <algorithm>
#include <cstdio>

#include "diff/report_pages.h"

namespace kospel {

namespace {

// Renders one ClassResults as a summary line, a CSV file, the autograder's JSON and the class's
// HTML page. Each renderer walks the entries and returns a string; nothing here writes a file or
// changes the results. Text from outside is escaped for its destination: csv_field for cells,
// append_json_string for JSON, html_escaped and url_escaped for pages, the last two also serving
// the learner's page. summary_line is shared by the JSON and the HTML page. The CSV and the JSON
// keep the programs in the order given, while the HTML page sorts pointers to them.
std::string number_text(double value, const char* pattern = "%.3f") {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string csv_field(const std::string& value, bool guard_formula) {
    std::string text = value;
    // A spreadsheet takes a cell that begins with one of these as a formula:
    // a name a learner chose must stay text.
    if (guard_formula && !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
        text = "'" + text;
    // The apostrophe was added first so that it ends up inside the quotes: "=A,B" becomes "'=A,B"
    // within one quoted cell. Text without a comma, quote or line break goes out bare.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        // A quote inside a quoted cell is doubled, as CSV readers expect; a single one would end
        // the cell early.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

// Both kinds of quote are replaced too, so the result fits inside an attribute as well as between
// tags. Apply it once only: a second pass would turn "&lt;" into "&amp;lt;".
std::string html_escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // The cast below matters where char is signed: the bytes of a UTF-8 letter would be
        // negative there and be taken for control characters. A line break counts as a control
        // here; a tab is kept.
        default:
            // A control character has no place in a page's text.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') out += "&#xFFFD;";
            else out += c;
        }
    }
    return out;
}

// Works on bytes, so a space becomes "%20" and a two-byte UTF-8 letter becomes two codes. A slash
// is escaped as well, so pass a single name and add the folders outside the call.
std::string url_escaped(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                           u == '_' || u == '.' || u == '~';
        if (plain) {
            out += c;
        } else {
            // Exactly enough for the percent sign, two hex digits and the closing null.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", u);
            out += code;
        }
    }
    return out;
}

namespace {

// Everything but a pass shares rank 0, so failures, errors and timeouts are mixed and ordered by
// score, not grouped by kind.
int order_rank(Result result) { return result == Result::Pass ? 1 : 0; }

// An item's points as the reports give them: scaled so that a program's
// items add up to what it is worth.
double scaled(const ReportEntry& e, double item_points, double points) {
    // A program whose items total 0 points gets 0 here, not a division by zero.
    return e.marks.total > 0 ? item_points / e.marks.total * points : 0;
}

// The CSV's columns after the reason: one an item, headed by its name, each
// program's the points it earned there. Every program has the same items.
std::string item_header(const ClassResults& results) {
    std::string text;
    // The first program's items head the columns, so without programs there are none to name. Each
    // name brings its own leading comma, which lets the text be appended straight to the fixed
    // header.
    if (results.entries.empty()) return text;
    for (const ItemResult& item : results.entries.front().marks.items) text += "," + csv_field(item.name, true);
    return text;
}

std::string item_cells(const ReportEntry& e, double points) {
    std::string text;
    // Must follow the same item order as item_header, or points land under the wrong heading. The
    // cells are plain numbers and need no quoting.
    for (const ItemResult& item : e.marks.items) text += "," + number_text(scaled(e, item.earned, points));
    return text;
}

// The autograder's tests for one program: one an item, named by it (after
// the learner and the file when the results hold several programs), its
// output the item's reason.
std::string item_tests(const ReportEntry& e, double points, bool several) {
    std::string tests;
    for (const ItemResult& item : e.marks.items) {
        std::string test = "{\"name\": ";
        // With several programs the name reads "LEARNER (FILE): ITEM", which tells apart the same
        // item of different programs.
        append_json_string(test, ((several ? e.learner + " (" + e.file + "): " : std::string()) + item.name).c_str());
        // Four significant digits: 2.5 stays "2.5", and a third of 10 is written "3.333".
        test += ", \"score\": " + number_text(scaled(e, item.earned, points), "%.4g") +
                ", \"max_score\": " + number_text(scaled(e, item.points, points), "%.4g");
        test += std::string(", \"status\": \"") + (item.passed ? "passed" : "failed") + "\"";
        test += ", \"output\": ";
        append_json_string(test, item.passed ? "pass" : item.reason.c_str());
        test += ", \"visibility\": \"visible\"}";
        // The separator goes before each test but the first, since JSON allows no trailing comma.
        tests += (tests.empty() ? "" : ",\n    ") + test;
    }
    return tests;
}

}  // namespace

std::string summary_line(const ClassResults& results) {
    // Indexed by the numeric value of Result, so the enumeration's values must stay below 4; a new
    // result needs a larger array and a line of its own below.
    int counts[4] = {};
    for (const ReportEntry& entry : results.entries) ++counts[static_cast<int>(entry.result)];
    const int total = static_cast<int>(results.entries.size());
    std::string line =
        std::to_string(counts[static_cast<int>(Result::Pass)]) + " of " + std::to_string(total) + " passed";
    std::string others;
    // Leaves out kinds that did not occur. With 13 passes, 10 failures, 2 timeouts and one skipped
    // file the line is "13 of 25 passed (10 failed, 2 did not finish); 1 skipped".
    const auto add = [&others](int n, const char* what) {
        if (n > 0) others += (others.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    add(counts[static_cast<int>(Result::Fail)], "failed");
    add(counts[static_cast<int>(Result::Error)], "stopped by an error");
    add(counts[static_cast<int>(Result::Timeout)], "did not finish");
    if (!others.empty()) line += " (" + others + ")";
    if (!results.skipped.empty()) line += "; " + std::to_string(results.skipped.size()) + " skipped";
    return line;
}

std::string csv_text(const ClassResults& results) {
    std::string text = "learner,file,result,score,reason" + item_header(results) + "\r\n";
    for (const ReportEntry& e : results.entries) {
        // The score column is the share times the points, so 0.75 of 10 is written 7.500. The item
        // cells come last, as in the header, and rows end in CR LF.
        text += csv_field(e.learner, true) + "," + csv_field(e.file, true) + "," + result_name(e.result) + "," +
                number_text(e.score * results.points) + "," + csv_field(e.reason, false) +
                item_cells(e, results.points) + "\r\n";
    }
    return text;
}

// Scales by its own points argument, not by results.points.
std::string gradescope_text(const ClassResults& results, double points) {
    double total = 0;
    std::string tests;
    for (const ReportEntry& e : results.entries) {
        // Each program is worth the full points, so two programs at 0.5 and 1 with 10 points give
        // a total of 15.
        total += e.score * points;
        tests += (tests.empty() ? "\n    " : ",\n    ") + item_tests(e, points, results.entries.size() > 1);
    }
    std::string text = "{\n  \"score\": " + number_text(total, "%.4g") + ",\n  \"output\": ";
    std::string output = summary_line(results);
    // A submission without a program is told to its learner, not only to
    // the autograder's log.
    if (results.entries.empty()) output = "No .kos file was found to check: " + output;
    for (const Skipped& s : results.skipped) output += "\n" + s.path + ": " + s.reason;
    append_json_string(text, output.c_str());
    // Without tests the bracket closes at once, giving an empty array that is still valid JSON.
    text += ",\n  \"tests\": [" + tests + (tests.empty() ? "]" : "\n  ]") + "\n}\n";
    return text;
}

std::string report_html(const ClassResults& results) {
    // Pointers are sorted so that the entries, marks and reasons included, are neither copied nor
    // moved. They stay valid because the results are const here.
    std::vector<const ReportEntry*> order;
    for (const ReportEntry& e : results.entries) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const ReportEntry* a, const ReportEntry* b) {
        // Once the ranks are equal, a and b are both passes or both not, so testing a alone is
        // enough below. Likeness separates failures with equal scores, the least like first;
        // passes go by learner only, and full ties keep the order given.
        if (order_rank(a->result) != order_rank(b->result)) return order_rank(a->result) < order_rank(b->result);
        if (a->result != Result::Pass && a->score != b->score) return a->score < b->score;
        if (a->result != Result::Pass && a->likeness != b->likeness) return a->likeness < b->likeness;
        return a->learner < b->learner;
    });
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>kospeldiff: " +
        html_escaped(results.reference) +
        "</title>\n"
        "<style>\n" +
        std::string(ReportStyle) + "</style>\n</head>\n<body>\n";
    html += "<h1>" + html_escaped(results.reference) + "</h1>\n<p>" + html_escaped(summary_line(results)) + "</p>\n";
    if (results.reference_shown)
        html +=
            "<p>The reference:<br><a href=\"reference.png\"><img src=\"thumbnails/reference.png\" alt=\"the "
            "reference's picture\"></a></p>\n";
    html += spread_html(results) + common_reasons_html(results);
    html +=
        "<h2>Every learner</h2>\n<table>\n<tr><th>Learner</th><th>Result</th><th>Mark</th><th>Reason</th>"
        "<th>Items</th><th>Picture</th><th>Differences</th></tr>\n";
    for (const ReportEntry* e : order) {
        // Only the file name is escaped, so the folder's slash survives. The thumbnails mirror
        // these paths under thumbnails/, which is why one string serves both the link and the
        // image.
        const std::string picture = "pictures/" + url_escaped(e->name + ".png");
        const std::string differences = "differences/" + url_escaped(e->name + ".png");
        html += "<tr><td>" + html_escaped(e->learner) + "<br><small>" + html_escaped(e->file) +
                "</small><br><a href=\"learners/" + url_escaped(e->name + ".html") + "\">their page</a></td>";
        html += std::string("<td class=\"") + result_name(e->result) + "\">" + result_name(e->result) + "</td>";
        html += "<td>" + mark_text(*e, results.points) + "</td>";
        html += "<td class=\"reason\">" + html_escaped(e->reason) + "</td>";
        html += "<td>" + items_html(*e, results.points) + "</td>";
        // The cell is written even without a picture, so the row keeps its seven columns.
        html += "<td>";
        if (e->has_picture) {
            html += "<a href=\"";
            html += picture;
            html += "\"><img src=\"thumbnails/";
            html += picture;
            html += "\" alt=\"picture\"></a>";
        }
        html += "</td><td>";
        if (e->has_differences) {
            html += "<a href=\"";
            html += differences;
            html += "\"><img src=\"thumbnails/";
            html += differences;
            html += "\" alt=\"differences\"></a>";
        }
        html += "</td>";
        html += "</tr>\n";
    }
    html += "</table>\n";
    if (!results.skipped.empty()) {
        html += "<h2>Skipped</h2>\n<ul>\n";
        for (const Skipped& s : results.skipped) html += "<li>" + html_escaped(s.path + ": " + s.reason) + "</li>\n";
        html += "</ul>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace kospel
