// Recording what each colour painted.
#include "diff/scene.h"

#include <cstring>

#include "draw/draw_output.h"

namespace kospel {

bool shows(const Scene& scene, const Screen& screen) {
    if (std::memcmp(scene.pixels, screen.pixels(), PixelCount) != 0) return false;
    for (int i = 0; i < ScreenColours; ++i) {
        const Rgb a = scene.palette[i];
        const Rgb b = screen.palette_rgb(i);
        if (a.red != b.red || a.green != b.green || a.blue != b.blue) return false;
    }
    return true;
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
    if ((PenInkKinds & kind_bit(event.kind)) == 0 || colour < 0 || colour >= ScreenColours) return;
    auto& layer = layers_[colour];
    if (!layer) layer = std::make_unique<Screen>();
    // Any index other than 0 marks a painted pixel; the layer keeps the
    // index its reset gave it.
    DrawOutput::paint_screen(*layer, event);
}

void PaintRecorder::take(const Screen& screen, Scene& scene) const {
    const uint8_t* pixels = screen.pixels();
    std::memcpy(scene.pixels, pixels, PixelCount);
    const uint8_t* layers[ScreenColours];
    int colours[ScreenColours];
    int count = 0;
    for (int colour = 0; colour < ScreenColours; ++colour) {
        if (!layers_[colour]) continue;
        layers[count] = layers_[colour]->pixels();
        colours[count++] = colour;
    }
    // Only a drawn pixel's colours are kept: what painted a pixel the
    // background covers again is never read. Most of a screen is
    // background, passed over eight pixels at a time.
    static_assert(PixelCount % 8 == 0);
    for (int at = 0; at < PixelCount; at += 8) {
        uint64_t word;
        std::memcpy(&word, pixels + at, sizeof word);
        if (word == 0) continue;
        for (int p = at; p < at + 8; ++p) {
            if (pixels[p] == 0) continue;
            auto painted = static_cast<uint16_t>(1U << (pixels[p] & 0x0F));
            for (int i = 0; i < count; ++i)
                if (layers[i][p] != 0) painted = static_cast<uint16_t>(painted | 1U << colours[i]);
            scene.painted[p] = painted;
        }
    }
    for (int i = 0; i < ScreenColours; ++i) scene.palette[i] = screen.palette_rgb(i);
}

}  // namespace kospel
