// How fast an animation goes when its user does not say: chosen by the
// drawing's length, which a first run of the program counts. A run is the
// same run every time for a fixed RAND seed, so the count of a first run
// with the seed of the second is the second's own.
#pragma once

#include <cstdint>

#include "core/output.h"
#include "draw/gif_output.h"

namespace kospel {

// The pace the rule gives a drawing of this many drawing events, in place
// of what settings leave unset (step 0, delay_ms below 0):
//   - the drawing takes a tenth of a second a drawing event, and at most
//     PacedTotal (6 s) in all;
//   - with neither given, a frame every ceil(events / PacedFrames) events,
//     and the total shared among the frames, each shown from 20 to 100 ms;
//   - with only a step, its frames (the step doubling as it does) share the
//     total the same way; with only a delay, the step is what gives the
//     total at that delay.
// A step the rule chooses never doubles: the frames are few already.
GifSettings paced_settings(GifSettings settings, uint64_t drawing_events);

// Whether the settings leave the rule anything to choose, so that the
// drawing must be counted first.
inline bool needs_pace(const GifSettings& settings) { return settings.step <= 0 || settings.delay_ms < 0; }

inline constexpr int PacedTotal = 600;   // hundredths of a second
inline constexpr int PacedFrames = 300;  // frames at most, at the shortest delay below
inline constexpr int ShortestDelay = 2;  // hundredths: browsers show shorter frames for a tenth of a second
inline constexpr int LongestDelay = 10;

// The Output of the counting run: it counts the drawing events, as the
// animation's frames count them, and stops the run beyond
// MaxAnimationEvents. It writes nothing, not even the maths reports, which
// the second run makes.
class DrawingCount : public Output {
public:
    DrawingCount();

    bool open_display() override;
    void take(const Event& event) override;
    void report_maths(MathsReport) override {}

    uint64_t events() const { return events_; }

    // Whether the text was loaded and began to run: only then can a second
    // run of the loaded text repeat it.
    bool loaded() const { return loaded_; }

private:
    uint64_t events_ = 0;
    bool loaded_ = false;
};

}  // namespace kospel
