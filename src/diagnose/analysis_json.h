// An analysis as JSON, for the tools that take it outside C++ (the page's
// script): the fields of analysis.h under their own names, ranges as
// [begin, end] byte offsets, severities as words.
#pragma once

#include <string>

#include "diagnose/analysis.h"

namespace kospel {

const char* severity_name(Severity severity);  // "error", "warning", "hint"

std::string analysis_json(const Analysis& analysis);

}  // namespace kospel
