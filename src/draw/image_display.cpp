// Writing the picture at the end of a run.
#include "draw/image_display.h"

#include <cstdio>

#include "core/fatal_error.h"
#include "core/messages.h"

namespace kospel {

namespace {

// Room for a path as long as the system allows, with the reason beside it.
char ImageMessage[4352];

}  // namespace

bool ImageDisplay::finish(const Screen& screen) {
    const char* reason = nullptr;
    if (writer_(path_, screen, &reason)) return true;
    // The message's two %s are the path and the reason, in that order.
    std::snprintf(ImageMessage, sizeof ImageMessage, Messages::ImageWriteFailed, path_, reason);
    fatal_error(ImageMessage);
}

}  // namespace kospel
