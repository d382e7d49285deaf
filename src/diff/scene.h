// A scene: what a run shows at a WAIT or at its end, as kospeldiff compares
// it. Beside the screen's colour indices it keeps, for every pixel, the
// colours that painted it since the screen was last cleared, so that two
// runs drawing the same lines in another order (and so covering each other
// the other way where they cross) compare alike.
#pragma once

#include <cstdint>
#include <memory>

#include "core/events.h"
#include "draw/palette.h"
#include "draw/screen.h"

namespace kospel {

constexpr int PixelCount = ScreenWidth * ScreenHeight;

struct Scene {
    uint8_t pixels[PixelCount];    // colour indices, row by row
    uint16_t painted[PixelCount];  // bit i: colour i painted the pixel since the last clear; kept for drawn pixels only
    Rgb palette[ScreenColours];    // entry 0 is the background
};

// Follows a run's drawing colour by colour: each colour's figures are drawn
// again on a screen of that colour's own, made when the colour first draws.
class PaintRecorder {
public:
    // A new run: nothing painted.
    void reset();

    // The event as the run's screen has just drawn it in the colour; CLS
    // clears every colour's screen.
    void record(const Event& event, int colour);

    // The scene the screen shows now.
    void take(const Screen& screen, Scene& scene) const;

private:
    std::unique_ptr<Screen> layers_[ScreenColours];
};

// Whether the screen shows the scene's picture: the same colour in every
// pixel, from the same palette. A WAIT that shows what the scene before it
// showed adds nothing to see, and is not a scene of its own.
bool shows(const Scene& scene, const Screen& screen);

}  // namespace kospel
