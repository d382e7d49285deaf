// Recording what each colour painted.
#include "diff/scene.h"

#include "draw/draw_output.h"

namespace kospel {

bool paints(EventKind kind) {
    switch (kind) {
    case EventKind::Forward:
    case EventKind::GoTo:
    case EventKind::Circle:
    case EventKind::Ellipse:
    case EventKind::Arc: return true;
    default: return false;
    }
}

void PaintRecorder::reset() {
    for (auto& layer : layers_)
        if (layer) layer->clear();
}

void PaintRecorder::record(const Event& event, int colour) {
    if (event.kind == EventKind::Cls) {
        reset();
        return;
    }
    if (!paints(event.kind) || colour < 0 || colour >= ScreenColours) return;
    auto& layer = layers_[colour];
    if (!layer) layer = std::make_unique<Screen>();
    // Any index other than 0 marks a painted pixel; the layer keeps the
    // index its reset gave it.
    DrawOutput::draw(*layer, event);
}

void PaintRecorder::take(const Screen& screen, Scene& scene) const {
    const uint8_t* pixels = screen.pixels();
    for (int p = 0; p < PixelCount; ++p) {
        scene.pixels[p] = pixels[p];
        // A pixel of its colour was painted by it, whatever the layers hold.
        scene.painted[p] = static_cast<uint16_t>(pixels[p] != 0 ? 1U << (pixels[p] & 0x0F) : 0U);
    }
    for (int colour = 0; colour < ScreenColours; ++colour) {
        if (!layers_[colour]) continue;
        const uint8_t* layer = layers_[colour]->pixels();
        const auto bit = static_cast<uint16_t>(1U << colour);
        for (int p = 0; p < PixelCount; ++p)
            if (layer[p] != 0) scene.painted[p] = static_cast<uint16_t>(scene.painted[p] | bit);
    }
    for (int i = 0; i < ScreenColours; ++i) scene.palette[i] = screen.palette_rgb(i);
}

}  // namespace kospel
