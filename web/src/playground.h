// What the page's other entry points ask of its runs.
#pragma once

#include "core/run.h"

namespace kospel {

// The latest run or check the page made, whose loaded text it asks about.
const Run& latest_run();

}  // namespace kospel
