// The report's marks, spread and reasons, and a learner's own page.
#include "diff/report_pages.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace kospel {

namespace {

// Turns already judged results into HTML fragments and into one learner's complete page. The
// functions read their ReportEntry or ClassResults and return strings, so writing the pages to
// disk is left to the caller. An entry's score is a share from 0 to 1 and its items carry raw
// points; both are brought to what a program is worth just before printing. learner_html puts
// mark_text and items_html together for one entry, while spread_html and common_reasons_html count
// over the whole class. Names, files and reasons pass through html_escaped on their way in, and
// picture names through url_escaped.
std::string points_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    // The format always prints two decimals, so the zeros stripped stand behind the point: 7.50
    // becomes "7.5", and 10.00 becomes "10." and then "10". With a format that printed no point,
    // 10 would lose its own zero.
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

// Brings an item's raw points to the program's worth: 2 of a total of 8, in a program worth 10,
// gives 2 / 8 * 10 = 2.5. A total of 0 gives 0 instead of a division by zero.
double scaled(const ReportEntry& e, double item_points, double points) {
    return e.marks.total > 0 ? item_points / e.marks.total * points : 0;
}

// The spread's rows: marks from 0 up to a tenth, ..., below the whole, and
// the whole, which only an answer passing every item has.
constexpr int SpreadRows = 11;

// The reasons the class page lists, the most common first.
constexpr std::size_t ReasonsListed = 10;

}  // namespace

// The class names here must agree with the markup: result_name's text is used as a class as well
// as the visible word, and items_html writes "passed" and "failed".
const char* const ReportStyle =
    "body { font-family: sans-serif; margin: 1em; }\n"
    "table { border-collapse: collapse; }\n"
    "td, th { border: 1px solid #bbb; padding: 4px; vertical-align: top; text-align: left; }\n"
    "a img { border: 0; }\n"
    ".pass, .passed { color: #176317; } .fail, .error, .timeout, .failed { color: #a40000; }\n"
    ".reason { min-width: 16em; max-width: 28em; }\n"
    "ul.items { margin: 0; padding-left: 1.2em; min-width: 14em; max-width: 26em; }\n"
    ".bar { display: inline-block; height: 0.8em; background: #4a78b5; }\n"
    "small { word-break: break-all; }\n";

// The score is a share, so 0.75 of a program worth 10 reads "7.5 of 10".
std::string mark_text(const ReportEntry& entry, double points) {
    return points_text(entry.score * points) + " of " + points_text(points);
}

std::string items_html(const ReportEntry& entry, double points) {
    std::string html = "<ul class=\"items\">";
    for (const ItemResult& item : entry.marks.items) {
        html += std::string("<li class=\"") + (item.passed ? "passed" : "failed") + "\">";
        html += (item.passed ? "&#10003; " : "&#10007; ") + html_escaped(item.name) + " (" +
                points_text(scaled(entry, item.earned, points)) + " of " +
                points_text(scaled(entry, item.points, points)) + ")";
        if (!item.passed) html += ": " + html_escaped(item.reason);
        html += "</li>";
    }
    return html + "</ul>";
}

std::string spread_html(const ClassResults& results) {
    int counts[SpreadRows] = {};
    for (const ReportEntry& e : results.entries) {
        const bool whole = e.marks.total > 0 && e.marks.earned >= e.marks.total;
        // The top row goes by the items' points, not by the score. Other scores are cut to a
        // tenth, 0.75 landing in row 7, and the clamp holds a score of 1 without full points in
        // row 9 and keeps the index inside the array.
        ++counts[whole ? SpreadRows - 1 : std::clamp(static_cast<int>(e.score * 10), 0, SpreadRows - 2)];
    }
    // At least 1, because the bars' widths are divided by it and a class without entries has only
    // zeros.
    const int most = std::max(1, *std::max_element(counts, counts + SpreadRows));
    std::string html = "<h2>How the marks spread</h2>\n<table>\n<tr><th>Mark</th><th>Learners</th><th></th></tr>\n";
    for (int row = SpreadRows - 1; row >= 0; --row) {
        const double p = results.points;
        // With 20 points, row 7 reads "14 to below 16". The rows run from the whole mark down to
        // 0.
        const std::string range = row == SpreadRows - 1
                                      ? points_text(p)
                                      : points_text(p * row / 10) + " to below " + points_text(p * (row + 1) / 10);
        // The fullest row's bar is 200 pixels wide. Multiplying before the integer division keeps
        // the small ones: 3 learners where the most is 12 gives 600 / 12 = 50.
        html += "<tr><td>" + range + "</td><td>" + std::to_string(counts[row]) + "</td><td><span class=\"bar\" " +
                "style=\"width: " + std::to_string(counts[row] * 200 / most) + "px\"></span></td></tr>\n";
    }
    return html + "</table>\n";
}

std::string common_reasons_html(const ClassResults& results) {
    std::vector<std::pair<std::string, int>> failed;  // an item's name and how many failed it, in the items' order
    std::map<std::string, int> reasons;
    for (const ReportEntry& e : results.entries) {
        for (std::size_t i = 0; i < e.marks.items.size(); ++i) {
            const ItemResult& item = e.marks.items[i];
            // Items are matched between programs by position, and the first program to reach a
            // position names it. This comes before the passed check so that an item nobody failed
            // is still listed, with 0.
            if (failed.size() <= i) failed.emplace_back(item.name, 0);
            if (item.passed) continue;
            ++failed[i].second;
            // Counted once an item, so a program that fails two items for the same reason adds 2.
            ++reasons[item.reason];
        }
    }
    std::string html = "<h2>Items most often failed</h2>\n<table>\n<tr><th>Item</th><th>Failed by</th></tr>\n";
    // Stable, so items failed equally often stay in the items' order.
    std::stable_sort(failed.begin(), failed.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [name, count] : failed)
        html += "<tr><td>" + html_escaped(name) + "</td><td>" + std::to_string(count) + "</td></tr>\n";
    html += "</table>\n";
    std::vector<std::pair<std::string, int>> common(reasons.begin(), reasons.end());
    // The map handed the reasons over sorted by text, and the stable sort keeps that order among
    // equal counts.
    std::stable_sort(common.begin(), common.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (common.empty()) return html;
    html += "<h2>The most common reasons</h2>\n<table>\n<tr><th>Reason</th><th>Given</th></tr>\n";
    for (std::size_t i = 0; i < common.size() && i < ReasonsListed; ++i)
        html += "<tr><td class=\"reason\">" + html_escaped(common[i].first) + "</td><td>" +
                std::to_string(common[i].second) + "</td></tr>\n";
    return html + "</table>\n";
}

std::string learner_html(const ClassResults& results, const ReportEntry& e) {
    // The extension is added before escaping, which leaves its dot alone. The links below start
    // with "../" because the page lies in learners/, beside the picture folders.
    const std::string name = url_escaped(e.name + ".png");
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       html_escaped(e.learner) + ": " + html_escaped(results.reference) + "</title>\n<style>\n" +
                       ReportStyle + "</style>\n</head>\n<body>\n";
    html += "<h1>" + html_escaped(e.learner) + "</h1>\n<p><small>" + html_escaped(e.file) + "</small></p>\n";
    html += std::string("<p>Result: <span class=\"") + result_name(e.result) + "\">" + result_name(e.result) +
            "</span>. Mark: " + mark_text(e, results.points) + ".</p>\n";
    if (!e.reason.empty()) html += "<p class=\"reason\">" + html_escaped(e.reason) + "</p>\n";
    html += items_html(e, results.points) + "\n<p>";
    // Each picture is linked only when its flag says it was written, so the page shows no broken
    // images.
    if (e.has_picture)
        html += "<a href=\"../pictures/" + name + "\"><img src=\"../thumbnails/pictures/" + name +
                "\" alt=\"the program's picture\"></a> ";
    if (e.has_differences)
        html += "<a href=\"../differences/" + name + "\"><img src=\"../thumbnails/differences/" + name +
                "\" alt=\"its differences\"></a> ";
    if (results.reference_shown)
        html +=
            "<a href=\"../reference.png\"><img src=\"../thumbnails/reference.png\" alt=\"the reference's "
            "picture\"></a>";
    html += "</p>\n</body>\n</html>\n";
    return html;
}

}  // namespace kospel
