// The window of kospel: an SDL2 window of 640x480 that shows the screen as it
// is drawn, scaled with its aspect kept when the window is resized, and takes
// its keys. Closing the window, Ctrl-C and SIGTERM end the run at once, and
// the program with status 0.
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
    // The title is kept, not copied; it must live as long as the display.
    explicit SdlDisplay(const char* title) : title_(title) {}
    ~SdlDisplay() override { release(); }

    bool open() override;
    void close() override;
    bool update(const Screen& screen) override;
    bool wait_for_key(const Screen& screen) override;
    bool finish(const Screen& screen) override;

private:
    void release();
    void handle_events();
    void handle_event(const SDL_Event& event);
    void present(const Screen& screen);

    const char* title_;
    bool sdl_started_ = false;  // SDL_Init succeeded and SDL_Quit is due
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;   // 640x480 RGB, filled from the indices at each present
    uint64_t shown_generation_ = 0;    // the screen's generation in the texture
    bool texture_stale_ = true;        // the texture does not hold the screen yet
    bool repaint_ = false;             // the window lost its picture (exposed, resized)
    uint32_t pending_keys_ = 0;        // key presses not yet taken by a wait
    bool closed_by_user_ = false;      // the window was closed, or Ctrl-C or SIGTERM came
    uint32_t events_since_check_ = 0;  // run events since the clock was last read
    uint64_t frame_ms_ = 17;           // shortest time between two presents
    uint64_t last_frame_ms_ = 0;       // when events were last handled
};

}  // namespace kospel
