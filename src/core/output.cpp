// The texts of the maths reports, and where they go unless an output says.
#include "core/output.h"

#include <cstdio>

namespace kospel {

const char* maths_report_text(MathsReport report) {
    switch (report) {
    case MathsReport::PowerDomain: return "pow: DOMAIN error\r\n";
    case MathsReport::LogSingularity: return "log: SING error\r\n";
    }
    return "";
}

void Output::report_maths(MathsReport report) { std::fputs(maths_report_text(report), stderr); }

}  // namespace kospel
