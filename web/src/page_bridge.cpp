// The worker script's side of the bridge. The function named page_present
// is set on the worker's global object by worker_main.js and gets copies of
// the bytes.
#include "page_bridge.h"

#include <emscripten.h>

namespace kospel {

namespace {

EM_JS(void, js_present,
      (const uint8_t* pixels, const uint8_t* palette, int x, int y, int heading, int pen_down, int start, int end), {
          page_present(HEAPU8.slice(pixels, pixels + 640 * 480), HEAPU8.slice(palette, palette + 48), x, y, heading,
                       pen_down, start, end);
      });

}  // namespace

void bridge_present(const uint8_t* pixels, const uint8_t* palette, int x, int y, int heading, int pen_down,
                    FrameMark mark) {
    js_present(pixels, palette, x, y, heading, pen_down, mark.start, mark.end);
}

}  // namespace kospel
