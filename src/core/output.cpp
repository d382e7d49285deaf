// The texts of the maths reports.
#include "core/output.h"

namespace kospel {

const char* maths_report_text(MathsReport report) {
    switch (report) {
    case MathsReport::PowerDomain: return "pow: DOMAIN error\r\n";
    case MathsReport::LogSingularity: return "log: SING error\r\n";
    }
    return "";
}

}  // namespace kospel
