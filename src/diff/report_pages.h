// The parts of the report's pages that tell marks: a program's items, its
// mark, the spread of the class's marks and its most common reasons; and
// the page of one learner. The class page (reports.cpp) is made of them too.
#pragma once

#include <string>

#include "diff/reports.h"

namespace kospel {

// "7.5 of 10": the mark in the points a program is worth.
std::string mark_text(const ReportEntry& entry, double points);

// The items as a list, each passed or failed, its points and its reason.
std::string items_html(const ReportEntry& entry, double points);

// How the class's marks spread: a row a tenth of the points, with a bar.
std::string spread_html(const ClassResults& results);

// The items most often failed and the reasons most often given.
std::string common_reasons_html(const ClassResults& results);

// The style every page of the report shares.
extern const char* const ReportStyle;

}  // namespace kospel
