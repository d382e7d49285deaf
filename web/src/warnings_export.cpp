// The live check's warnings for the page: the openers that the latest loaded
// text never closes (frame/text_warnings.h), read by the worker's script one
// by one after a check that found no error.
#include <emscripten.h>

#include "frame/run_sequence.h"
#include "frame/text_warnings.h"
#include "playground.h"

namespace kospel {
namespace {

const TextWarning* found_at(const Playground* p, int index) {
    return index >= 0 && index < p->warnings.count ? &p->warnings.items[index] : nullptr;
}

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// Scans the latest loaded text; the number of warnings kept.
EMSCRIPTEN_KEEPALIVE int kospel_scan_warnings(Playground* p) {
    const LoadedView loaded = loaded_text(p->latest_run());
    scan_text_warnings(loaded.text, loaded.length, p->warnings);
    return p->warnings.count;
}

// Where a warning's opener stands in the loaded text, and its sentence; -1
// and "" for an index beyond the count.
EMSCRIPTEN_KEEPALIVE int kospel_warning_start(const Playground* p, int index) {
    const TextWarning* warning = found_at(p, index);
    return warning != nullptr ? warning->start : -1;
}
EMSCRIPTEN_KEEPALIVE int kospel_warning_end(const Playground* p, int index) {
    const TextWarning* warning = found_at(p, index);
    return warning != nullptr ? warning->end : -1;
}
EMSCRIPTEN_KEEPALIVE const char* kospel_warning_message(const Playground* p, int index) {
    const TextWarning* warning = found_at(p, index);
    return warning != nullptr ? text_warning_message(warning->kind) : "";
}

}  // extern "C"
