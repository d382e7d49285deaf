// Writing the animation with giflib. The first frame covers the screen; each
// later one only the rectangle where its pixels differ from what the frames
// before left shown, drawn over them. A frame after a BG covers the screen
// again, since every pixel of colour 0 takes the new colour at once.
#include "draw/gif_output.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/fatal_error.h"
#include "core/messages.h"
#include "draw/draw_output.h"
#include "draw/palette.h"

namespace kospel {

namespace {

// Sixteen colours and one more, which marks a pixel a frame leaves as the
// frames before showed it: five bits a pixel, 32 entries in a colour map.
constexpr int ColourBits = 5;
constexpr int MapSize = 1 << ColourBits;
constexpr int Unchanged = ScreenColours;

// Beyond this the doubled step would overflow; a run never gets there.
constexpr int MaxStep = 1 << 28;

int write_to_file(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<GifOutput*>(gif->UserData)->file().write(bytes, static_cast<std::size_t>(length));
    return length;  // a failed write is kept by the file and reported at its end
}

void fill_map(GifColorType colours[MapSize], const uint32_t palette[ScreenColours]) {
    for (int i = 0; i < MapSize; ++i) {
        const Rgb rgb = colour_rgb(palette[i < ScreenColours ? i : 0]);
        colours[i] = GifColorType{rgb.red, rgb.green, rgb.blue};
    }
}

// The first and last columns where two rows differ; false when they do not.
bool row_difference(const uint8_t* a, const uint8_t* b, int& first, int& last) {
    int left = 0;
    while (left < ScreenWidth && a[left] == b[left]) ++left;
    if (left == ScreenWidth) return false;
    int right = ScreenWidth - 1;
    while (a[right] == b[right]) --right;
    first = left;
    last = right;
    return true;
}

}  // namespace

bool GifOutput::open_display() {
    DrawOutput::start_screen(screen_);
    step_ = settings_.step > 0 ? std::min(settings_.step, MaxStep) : 10;
    delay_ = settings_.delay_ms >= 0 ? (settings_.delay_ms + 5) / 10 : 2;
    events_ = 0;
    drawn_ = 0;
    stage_frames_ = 0;
    frames_ = 0;
    failure_ = nullptr;
    if (!file_.open(path_, &failure_, source_)) return true;  // reported when the run ends, as kospelpng does

    int error = 0;
    gif_ = EGifOpen(this, write_to_file, &error);
    if (gif_ == nullptr) {
        gif_failed(error);
        return true;
    }
    // The global colours are the screen's at the start; a frame shown in
    // others carries its own.
    for (int i = 0; i < ScreenColours; ++i) shown_palette_[i] = screen_.palette_entry(i);
    GifColorType colours[MapSize];
    fill_map(colours, shown_palette_);
    ColorMapObject map{MapSize, ColourBits, false, colours};
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, ScreenWidth, ScreenHeight, ColourBits, 0, &map) == GIF_ERROR) {
        gif_failed(gif_->Error);
        return true;
    }
    if (settings_.loop) {
        // The application extension browsers read as "repeat": 0 times
        // more, meaning for ever.
        static const GifByteType Netscape[] = "NETSCAPE2.0";
        static const GifByteType Repeat[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 11, Netscape) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 3, Repeat) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            gif_failed(gif_->Error);
    }
    return true;
}

void GifOutput::gif_failed(int error) {
    if (failure_ == nullptr) failure_ = GifErrorString(error);
    if (failure_ == nullptr) failure_ = "the image could not be made";
}

void GifOutput::close_gif() {
    if (gif_ == nullptr) return;
    int error = 0;
    if (EGifCloseFile(gif_, &error) == GIF_ERROR) gif_failed(error);
    gif_ = nullptr;
}

void GifOutput::close_display() {
    close_gif();
    file_.discard();
}

void GifOutput::take(const Event& event) {
    // A WAIT ends a frame and holds it.
    if (event.kind == EventKind::WaitStarted) {
        make_frame(Frame::Hold);
        return;
    }
    DrawOutput::paint_screen(screen_, event);
    if (!draws_pixels(event)) return;
    if (++drawn_ > MaxAnimationEvents) fatal_error_in_output(Messages::AnimationTooLong);
    if (++events_ < step_) return;
    make_frame(Frame::Step);
    if (settings_.doubling && ++stage_frames_ == StageFrames) {
        stage_frames_ = 0;
        step_ = std::min(step_ * 2, MaxStep);
    }
}

void GifOutput::make_frame(Frame kind) {
    events_ = 0;
    if (gif_ == nullptr || failure_ != nullptr) return;
    if (kind != Frame::Last && frames_ >= MaxFrames) return;

    // The rectangle to send: all of it for the first frame or new colours;
    // else where the pixels differ; for a held frame, or the last, with
    // nothing new, one pixel sent again as it is, which carries the hold.
    bool same_palette = true;
    for (int i = 0; i < ScreenColours; ++i)
        same_palette = same_palette && screen_.palette_entry(i) == shown_palette_[i];
    int left = 0, top = 0, right = ScreenWidth - 1, bottom = ScreenHeight - 1;
    const bool partial = frames_ > 0 && same_palette;
    if (partial) {
        top = -1;
        if (screen_.generation() != shown_generation_) {
            for (int y = 0; y < ScreenHeight; ++y) {
                int first, last;
                const int row = y * ScreenWidth;
                if (std::memcmp(screen_.pixels() + row, shown_ + row, ScreenWidth) == 0 ||
                    !row_difference(screen_.pixels() + row, shown_ + row, first, last))
                    continue;
                if (top < 0) {
                    top = y;
                    left = first;
                    right = last;
                } else {
                    left = std::min(left, first);
                    right = std::max(right, last);
                }
                bottom = y;
            }
        }
        if (top < 0) {
            if (kind == Frame::Step) return;
            left = right = top = bottom = 0;
        }
    }
    shown_generation_ = screen_.generation();
    for (int i = 0; i < ScreenColours; ++i) shown_palette_[i] = screen_.palette_entry(i);

    // Within the rectangle of a partial frame, the pixels that did not
    // change are left out (transparent), which the compression makes
    // almost free. Every frame carries the palette it is shown in: giflib
    // loses the map of a frame that has one when the next frame has none.
    const int delay = kind == Frame::Step ? delay_ : kind == Frame::Hold ? HoldDelay : FinalHold;
    const GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, partial ? Unchanged : NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    GifColorType colours[MapSize];
    fill_map(colours, shown_palette_);
    ColorMapObject map{MapSize, ColourBits, false, colours};
    const int width = right - left + 1;
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
        EGifPutImageDesc(gif_, left, top, width, bottom - top + 1, false, &map) == GIF_ERROR) {
        gif_failed(gif_->Error);
        return;
    }
    GifPixelType line[ScreenWidth];
    for (int y = top; y <= bottom; ++y) {
        uint8_t* shown = shown_ + y * ScreenWidth + left;
        const uint8_t* now = screen_.pixels() + y * ScreenWidth + left;
        if (partial) {
            for (int x = 0; x < width; ++x) line[x] = now[x] == shown[x] ? GifPixelType{Unchanged} : now[x];
        } else {
            std::memcpy(line, now, static_cast<std::size_t>(width));
        }
        std::memcpy(shown, now, static_cast<std::size_t>(width));
        if (EGifPutLine(gif_, line, width) == GIF_ERROR) {
            gif_failed(gif_->Error);
            return;
        }
    }
    ++frames_;
}

void GifOutput::finish() {
    make_frame(Frame::Last);
    close_gif();
    if (failure_ != nullptr) {
        file_.discard();
        file_.stop_run(path_, failure_);
    }
    const char* reason = nullptr;
    if (!file_.commit(&reason)) file_.stop_run(path_, reason);
}

}  // namespace kospel
