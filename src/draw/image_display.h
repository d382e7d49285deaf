// The display of a program that draws into a file: nobody watches it, so keys
// are never waited for, and the end of the run writes the picture.
#pragma once

#include "draw/display.h"

namespace kospel {

// How a picture is written; false with a reason (a fixed text, or the
// system's description of the error) when it cannot be.
using ImageWriter = bool (*)(const char* path, const Screen& screen, const char** reason);

class ImageDisplay : public Display {
public:
    ImageDisplay(const char* path, ImageWriter writer) : path_(path), writer_(writer) {}

    bool open() override { return true; }
    void close() override {}
    bool update(const Screen&) override { return true; }
    bool wait_for_key(const Screen&) override { return true; }

    // Writes the picture; a failure stops the run with "Cannot write image".
    bool finish(const Screen& screen) override;

private:
    const char* path_;  // kept, not copied
    ImageWriter writer_;
    char message_[4352];  // room for a path as long as the system allows, with the reason beside it
};

}  // namespace kospel
