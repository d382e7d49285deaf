// The animation's pace by the drawing's length, and the count it is chosen by.
#include "draw/gif_pace.h"

#include <algorithm>

#include "core/fatal_error.h"
#include "core/messages.h"

namespace kospel {

namespace {

uint64_t divided_up(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// The frames a step makes of a drawing, doubling after every StageFrames
// frames as GifOutput does.
uint64_t frames_at(uint64_t events, uint64_t step, bool doubling) {
    if (!doubling) return divided_up(events, step);
    uint64_t frames = 0;
    while (events > step * StageFrames) {
        events -= step * StageFrames;
        frames += StageFrames;
        step *= 2;
    }
    return frames + divided_up(events, step);
}

}  // namespace

GifSettings paced_settings(GifSettings settings, uint64_t drawing_events) {
    const uint64_t events = std::max<uint64_t>(drawing_events, 1);
    const uint64_t total = std::min<uint64_t>(events * LongestDelay, PacedTotal);
    const bool step_given = settings.step > 0;
    if (!step_given) {
        uint64_t step = divided_up(events, PacedFrames);
        if (settings.delay_ms >= 0) {
            // The frames the total holds at the delay asked for.
            const uint64_t delay = std::max<uint64_t>((static_cast<uint64_t>(settings.delay_ms) + 5) / 10, 1);
            step = divided_up(events, std::max<uint64_t>(total / delay, 1));
        }
        settings.step = static_cast<int>(std::min<uint64_t>(step, MaxAnimationEvents));
        settings.doubling = false;
    }
    if (settings.delay_ms < 0) {
        const uint64_t frames = frames_at(events, static_cast<uint64_t>(settings.step), settings.doubling);
        const uint64_t delay = std::clamp<uint64_t>((total + frames / 2) / frames, ShortestDelay, LongestDelay);
        settings.delay_ms = static_cast<int>(delay * 10);
    }
    return settings;
}

DrawingCount::DrawingCount() { take_only(PixelKinds); }

bool DrawingCount::open_display() {
    events_ = 0;
    loaded_ = true;
    return true;
}

void DrawingCount::take(const Event& event) {
    if (!draws_pixels(event)) return;
    if (++events_ > MaxAnimationEvents) fatal_error_in_output(Messages::AnimationTooLong);
}

}  // namespace kospel
