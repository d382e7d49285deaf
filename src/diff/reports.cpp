// Writing the reports.
#include "diff/reports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kospel {

namespace {

std::string number_text(double value, const char* pattern = "%.3f") {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string csv_field(const std::string& value, bool guard_formula) { return csv_cell(value, guard_formula); }

// The columns a course system's names give, after the others.
std::string learner_columns(const LearnerName& who) {
    return "," + csv_cell(who.name, true) + "," + csv_cell(who.id, true);
}

// The rows of learners without a program checked.
std::string absent_rows(const ClassResults& results) {
    std::string text;
    for (const Absent& a : results.absent) {
        text += csv_cell(a.learner, true) + "," + csv_cell(a.path, true) + "," + absent_result(a) + "," +
                number_text(0) + "," + csv_cell(a.reason, false) + learner_columns(a.who) + "\r\n";
    }
    return text;
}

// The autograder's tests for learners without a program checked.
std::string absent_tests(const ClassResults& results, double points) {
    std::string tests;
    for (const Absent& a : results.absent) {
        std::string test = "{\"name\": ";
        append_json_string(test, (a.learner + " (" + a.path + ")").c_str());
        test += ", \"score\": 0, \"max_score\": " + number_text(points, "%.4g") + ", \"status\": \"failed\"";
        test += ", \"output\": ";
        append_json_string(test, (std::string(absent_result(a)) + ": " + a.reason).c_str());
        test += ", \"visibility\": \"visible\"}";
        tests += ",\n    " + test;
    }
    return tests;
}

std::string html_escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            // A control character has no place in a page's text.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') out += "&#xFFFD;";
            else out += c;
        }
    }
    return out;
}

// A file's name as part of a link: every byte but the plainest escaped.
std::string url_escaped(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                           u == '_' || u == '.' || u == '~';
        if (plain) {
            out += c;
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", u);
            out += code;
        }
    }
    return out;
}

int order_rank(Result result) { return result == Result::Pass ? 1 : 0; }

}  // namespace

const char* absent_result(const Absent& absent) { return absent.missing ? "missing" : "skipped"; }

std::string csv_cell(const std::string& value, bool guard_formula) {
    std::string text = value;
    // A spreadsheet takes a cell that begins with one of these as a formula
    // (a tab or a carriage return before one hides it): a name a learner
    // chose must stay text.
    if (guard_formula && !text.empty() && std::strchr("=+-@\t\r", text[0]) != nullptr) text = "'" + text;
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string summary_line(const ClassResults& results) {
    int counts[4] = {};
    for (const ReportEntry& entry : results.entries) ++counts[static_cast<int>(entry.result)];
    const int total = static_cast<int>(results.entries.size());
    std::string line =
        std::to_string(counts[static_cast<int>(Result::Pass)]) + " of " + std::to_string(total) + " passed";
    std::string others;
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
    std::string text = "learner,file,result,score,reason,name,id\r\n";
    for (const ReportEntry& e : results.entries) {
        text += csv_field(e.learner, true) + "," + csv_field(e.file, true) + "," + result_name(e.result) + "," +
                number_text(e.score) + "," + csv_field(e.reason, false) + learner_columns(e.who) + "\r\n";
    }
    return text + absent_rows(results);
}

std::string gradescope_text(const ClassResults& results, double points) {
    double total = 0;
    std::string tests;
    for (const ReportEntry& e : results.entries) {
        const double score = e.score * points;
        total += score;
        std::string test = "{\"name\": ";
        append_json_string(test, (e.learner + " (" + e.file + ")").c_str());
        test += ", \"score\": " + number_text(score, "%.4g") + ", \"max_score\": " + number_text(points, "%.4g");
        test += std::string(", \"status\": \"") + (e.result == Result::Pass ? "passed" : "failed") + "\"";
        test += ", \"output\": ";
        append_json_string(test, e.result == Result::Pass ? "pass" : e.reason.c_str());
        test += ", \"visibility\": \"visible\"}";
        tests += (tests.empty() ? "\n    " : ",\n    ") + test;
    }
    tests += absent_tests(results, points);
    if (results.entries.empty() && !tests.empty()) tests.erase(0, 1);
    std::string text = "{\n  \"score\": " + number_text(total, "%.4g") + ",\n  \"output\": ";
    std::string output = summary_line(results);
    // A submission without a program is told to its learner, not only to
    // the autograder's log.
    if (results.entries.empty()) output = "No .kos file was found to check: " + output;
    for (const Skipped& s : results.skipped) output += "\n" + s.path + ": " + s.reason;
    append_json_string(text, output.c_str());
    text += ",\n  \"tests\": [" + tests + (tests.empty() ? "]" : "\n  ]") + "\n}\n";
    return text;
}

std::string report_html(const ClassResults& results) {
    std::vector<const ReportEntry*> order;
    for (const ReportEntry& e : results.entries) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const ReportEntry* a, const ReportEntry* b) {
        if (order_rank(a->result) != order_rank(b->result)) return order_rank(a->result) < order_rank(b->result);
        if (a->result != Result::Pass && a->score != b->score) return a->score < b->score;
        return a->learner < b->learner;
    });
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>kospeldiff: " +
        html_escaped(results.reference) +
        "</title>\n"
        "<style>\n"
        "body { font-family: sans-serif; margin: 1em; }\n"
        "table { border-collapse: collapse; }\n"
        "td, th { border: 1px solid #bbb; padding: 4px; vertical-align: top; text-align: left; }\n"
        "img { width: 320px; image-rendering: pixelated; }\n"
        "a img { border: 0; }\n"
        ".pass { color: #176317; } .fail, .error, .timeout { color: #a40000; }\n"
        ".reason { min-width: 16em; max-width: 28em; }\n"
        "small { word-break: break-all; }\n"
        "</style>\n</head>\n<body>\n";
    html += "<h1>" + html_escaped(results.reference) + "</h1>\n<p>" + html_escaped(summary_line(results)) + "</p>\n";
    if (results.reference_shown)
        html +=
            "<p>The reference:<br><a href=\"reference.png\"><img src=\"reference.png\" alt=\"the reference's "
            "picture\"></a></p>\n";
    html +=
        "<table>\n<tr><th>Learner</th><th>Result</th><th>Score</th><th>Reason</th><th>Picture</th>"
        "<th>Differences</th></tr>\n";
    for (const ReportEntry* e : order) {
        const std::string picture = "pictures/" + url_escaped(e->name + ".png");
        const std::string differences = "differences/" + url_escaped(e->name + ".png");
        html += "<tr><td>" + html_escaped(e->learner) + "<br><small>" + html_escaped(e->file) + "</small></td>";
        html += std::string("<td class=\"") + result_name(e->result) + "\">" + result_name(e->result) + "</td>";
        html += "<td>" + number_text(e->score, "%.2f") + "</td>";
        html += "<td class=\"reason\">" + html_escaped(e->reason) + "</td>";
        html += "<td>";
        if (e->has_picture) {
            html += "<a href=\"";
            html += picture;
            html += "\"><img src=\"";
            html += picture;
            html += "\" alt=\"picture\"></a>";
        }
        html += "</td><td>";
        if (e->has_differences) {
            html += "<a href=\"";
            html += differences;
            html += "\"><img src=\"";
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
