// The Output that writes an animated GIF of the drawing as it happens. It
// draws on a Screen exactly as the drawing output does, and every few
// drawing events writes a frame of the rectangle that changed since the frame
// before; a WAIT ends a frame and holds it a second. Frames go to the file as
// they are made, so memory stays the same however long the run, and the last
// frame shows the final screen pixel for pixel, held at least two seconds.
#pragma once

#include <cstdint>

#include "core/output.h"
#include "draw/atomic_file.h"
#include "draw/paint.h"
#include "draw/screen.h"

struct GifFileType;

namespace kospel {

// Left at 0 and -1, the step and the delay are for the drawing's length to
// choose (draw/gif_pace.h); an output given them so takes 10 and 20.
struct GifSettings {
    int step = 0;          // drawing events a frame, at first (see StageFrames)
    int delay_ms = -1;     // how long each such frame shows
    bool loop = false;     // play again from the start, for ever
    bool doubling = true;  // the step doubles after every StageFrames frames
};

// The most drawing events an animation shows; a program that draws more
// stops with Messages::AnimationTooLong, which names this number. Enough
// for any drawing a person could follow, and the bound for an endless one.
inline constexpr uint64_t MaxAnimationEvents = 10'000'000;

// Frames at the first step before the step doubles; another as many at the
// doubled step, and so on. A run of E drawing events so gives about
// StageFrames * log2(E / (StageFrames * step) + 1) frames: about 1,900 for 10
// million lines at the first step of 10, a few seconds a stage at 20 ms.
constexpr int StageFrames = 150;

// No more frames than this are made, WAITs included, apart from the last
// one, which shows the final screen: the bound for a run of endless WAITs.
constexpr int MaxFrames = 4000;

// What a WAIT holds, and the least the finished picture holds, in
// hundredths of a second; a looping animation starts again after it.
constexpr int HoldDelay = 100;
constexpr int FinalHold = 200;

class GifOutput : public Output {
public:
    // The names are kept, not copied; the picture never replaces the
    // program's own file, source.
    GifOutput(Screen& screen, const char* path, const char* source, const GifSettings& settings)
        : screen_(screen), path_(path), source_(source), settings_(settings) {
        take_only(DrawingKinds | kind_bit(EventKind::WaitStarted));
    }

    bool open_display() override;
    void close_display() override;
    void take(const Event& event) override;
    void finish() override;

    // The settings of the next run.
    void set_settings(const GifSettings& settings) { settings_ = settings; }

    // For the file's writes, from giflib.
    AtomicFile& file() { return file_; }

    // Frames written so far, and the drawing events a frame at present.
    int frames() const { return frames_; }
    int step() const { return step_; }

private:
    enum class Frame { Step, Hold, Last };
    void make_frame(Frame kind);
    void gif_failed(int error);
    void close_gif();

    Screen& screen_;
    const char* path_;    // kept, not copied
    const char* source_;  // the program's file
    GifSettings settings_;
    AtomicFile file_;
    GifFileType* gif_ = nullptr;
    const char* failure_ = nullptr;                   // why the picture cannot be had, once known
    int step_ = 0;                                    // drawing events a frame, doubled every StageFrames frames
    int delay_ = 0;                                   // how long a step's frame shows, in hundredths
    int events_ = 0;                                  // drawing events since the last frame
    uint64_t drawn_ = 0;                              // drawing events of the whole run
    int stage_frames_ = 0;                            // step frames made at the present step
    int frames_ = 0;                                  // frames written
    uint64_t shown_generation_ = 0;                   // the screen's generation when the last frame was made
    uint32_t shown_palette_[ScreenColours] = {};      // the palette the last frame shows
    uint8_t shown_[ScreenWidth * ScreenHeight] = {};  // the picture after the last frame
};

}  // namespace kospel
