// The window of kospel: an SDL2 window of 640x480 that shows the screen as it
// is drawn, scaled with its aspect kept when the window is resized, and takes
// its keys. Closing the window, or another client destroying it, ends the run
// at once, and the program with status 0; Ctrl-C and SIGTERM end the program
// with status 0 at every moment, start-up included. A display that does not
// answer within a few seconds is none.
#pragma once

#include <cstdint>

#include "draw/display.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace kospel {

class SdlDisplay : public Display {
public:
    // The title is kept, not copied; it must live as long as the display. So
    // is no_answer: what standard error is to hold when the display does not
    // answer at the start, for the process ends there.
    SdlDisplay(const char* title, const char* no_answer) : title_(title), no_answer_(no_answer) {}
    ~SdlDisplay() override;

    // True when the last open() found no display.
    bool found_none() const { return found_none_; }

    bool open() override;
    void close() override;
    bool update(const Screen& screen) override;
    bool wait_for_key(const Screen& screen) override;
    bool finish(const Screen& screen) override;

private:
    bool start();
    void release();
    void handle_events();
    void handle_event(const SDL_Event& event);
    void present(const Screen& screen);

    const char* title_;
    const char* no_answer_;
    bool found_none_ = false;   // open() found no display
    bool sdl_started_ = false;  // SDL_Init succeeded and SDL_Quit is due
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;  // 640x480 RGB, filled from the indices at each present
    uint64_t shown_generation_ = 0;   // the screen's generation in the texture
    bool texture_stale_ = true;       // the texture does not hold the screen yet
    bool repaint_ = false;            // the window lost its picture (exposed, resized)
    uint32_t pending_keys_ = 0;       // key presses not yet taken by a wait
    bool closed_by_user_ = false;     // the window was closed, or Ctrl-C or SIGTERM came
    uint64_t frame_ms_ = 17;          // shortest time between two presents
    uint64_t last_frame_ms_ = 0;      // when events were last handled
};

}  // namespace kospel
