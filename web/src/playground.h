// What the page's other entry points ask of its runs.
#pragma once

#include "core/run.h"
#include "page_session.h"

namespace kospel {

// The run the page shows, made once when the module starts, so that nothing
// is allocated for a run but its keyframes.
PageSession& page_session();

// The latest run or check the page made, whose loaded text it asks about.
const Run& latest_run();

}  // namespace kospel
