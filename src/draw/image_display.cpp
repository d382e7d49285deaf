// Writing the picture at the end of a run.
#include "draw/image_display.h"

#include <cstdio>

#include "core/fatal_error.h"
#include "core/messages.h"

namespace kospel {

bool ImageDisplay::finish(const Screen& screen) {
    const char* reason = nullptr;
    if (writer_(path_, screen, &reason)) return true;
    // The message's two %s are the path and the reason, in that order.
    std::snprintf(message_, sizeof message_, Messages::ImageWriteFailed, path_, reason);
    fatal_error_in_output(message_);
}

}  // namespace kospel
