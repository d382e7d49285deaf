// The SDL2 window. The screen's indices go through its palette into a
// streaming texture only when the window is shown, so a new background
// recolours everything at once. Showing happens at most once a display
// refresh, between the steps of the run that its driver gives it.
#include "platform/sdl_display.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "draw/palette.h"
#include "draw/screen.h"
#include "platform/window_guard.h"
#include "platform/x_window_watch.h"

namespace kospel {

namespace {

// How often a wait looks for keys. SDL_WaitEventTimeout is not used: SDL
// 2.26 wakes its own wait through a second X connection, and when that
// message reaches the server after the window is gone, Xlib ends the
// process on the BadWindow error.
// A key that is already on its way (typed ahead, or sent by a script that
// saw the window) is looked for every millisecond at first, so that it ends
// the wait at once; after that, every WaitPollMs.
constexpr uint32_t WaitPollMs = 10;
constexpr uint32_t EagerPollMs = 1;
constexpr int EagerPolls = 50;

// Drivers that SDL falls back to when it finds no display: they make
// windows nobody sees, and a wait for a key in one would never end.
bool is_real_video_driver(const char* driver) {
    if (driver == nullptr) return false;
    for (const char* hidden : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, hidden) == 0) return false;
    return true;
}

// Keys that only change others give no character, as on the console.
bool is_character_key(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) return false;
    switch (code) {
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_UNKNOWN: return false;
    default: return true;
    }
}

// SDL tries each display system in turn, and those that are not there write
// their complaints to standard error, where only the run's own message may
// stand. The stream goes to /dev/null for the start-up alone.
bool start_video_quietly() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
        // Should the display not answer, its message still reaches the user.
        errors_go_to(saved);
    }
    if (null >= 0) ::close(null);
    // Keys are read as key codes, never as composed text, yet SDL's X11
    // start-up opens an input method for the user's locale, and Xlib reads
    // that locale's whole Compose table for it: most of the start-up's time.
    // In the C locale it has next to nothing to read.
    static char saved_locale[256];
    const char* const user_locale = std::getenv("LC_ALL");
    const bool had_locale = user_locale != nullptr;
    const bool keep = had_locale && std::strlen(user_locale) >= sizeof saved_locale;
    if (!keep) {
        if (had_locale) std::strcpy(saved_locale, user_locale);
        setenv("LC_ALL", "C", 1);
    }
    const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!keep) {
        if (had_locale) setenv("LC_ALL", saved_locale, 1);
        else unsetenv("LC_ALL");
    }
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        errors_go_to(STDERR_FILENO);
        ::close(saved);
    }
    return started;
}

}  // namespace

bool SdlDisplay::open() {
    // SDL's own handlers of SIGINT and SIGTERM only queue a quit event, which
    // nobody reads while SDL itself waits for the display.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    end_at_once_on_interrupts();
    set_start_deadline(no_answer_);
    const bool started = start();
    call_off_start_deadline();
    found_none_ = !started;
    if (started) watch_x_window(window_);
    return started;
}

bool SdlDisplay::start() {
    if (!start_video_quietly()) return false;
    sdl_started_ = true;
    if (!is_real_video_driver(SDL_GetCurrentVideoDriver())) {
        release();
        return false;
    }
    // Pixels stay sharp squares when the window is scaled.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // One 640x480 picture a refresh is little work for the processor, while
    // starting a GPU driver takes longer than many a whole run: draw in
    // software, straight into the window. The environment (SDL_RENDER_DRIVER,
    // SDL_FRAMEBUFFER_ACCELERATION) can still choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow(title_, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, ScreenWidth, ScreenHeight,
                               SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                     ScreenHeight);
    // The logical size letterboxes the screen in a window of any shape.
    if (texture_ == nullptr || SDL_RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight) != 0) {
        release();
        return false;
    }
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
        frame_ms_ = static_cast<uint64_t>((1000 + mode.refresh_rate - 1) / mode.refresh_rate);
    texture_stale_ = true;
    repaint_ = false;
    pending_keys_ = 0;
    closed_by_user_ = false;
    last_frame_ms_ = SDL_GetTicks64();
    return true;
}

SdlDisplay::~SdlDisplay() {
    release();
    give_back_interrupts();
}

void SdlDisplay::close() { release(); }

void SdlDisplay::release() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    settle_x_requests();
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
    stop_watching_x_window();
}

bool SdlDisplay::update(const Screen& screen) {
    const uint64_t now = SDL_GetTicks64();
    if (now - last_frame_ms_ < frame_ms_) return true;
    last_frame_ms_ = now;
    handle_events();
    if (closed_by_user_) return false;
    if (repaint_ || screen.generation() != shown_generation_) present(screen);
    return true;
}

bool SdlDisplay::wait_for_key(const Screen& screen) {
    // A key pressed earlier ends the wait before it begins, with no picture
    // to show for it: a run of WAITs with keys typed ahead costs nothing.
    handle_events();
    if (closed_by_user_) return false;
    if (pending_keys_ == 0) {
        present(screen);
        for (int polls = 0;; ++polls) {
            handle_events();
            if (closed_by_user_) return false;
            if (pending_keys_ != 0) break;
            if (repaint_) present(screen);
            SDL_Delay(polls < EagerPolls ? EagerPollMs : WaitPollMs);
        }
        last_frame_ms_ = SDL_GetTicks64();
    }
    --pending_keys_;
    return true;
}

bool SdlDisplay::finish(const Screen& screen) {
    const bool waited = wait_for_key(screen);
    release();
    return waited;
}

void SdlDisplay::handle_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle_event(event);
    // An X error on the window, which comes from no event.
    if (x_window_gone()) closed_by_user_ = true;
}

void SdlDisplay::handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // The user has ended the program: the run stops at the next check,
        // like a normal end, with status 0.
        closed_by_user_ = true;
        break;
    case SDL_KEYDOWN:
        if (is_character_key(event.key.keysym.scancode)) ++pending_keys_;
        break;
    case SDL_SYSWMEVENT:
        // Destroyed by another client: closed, as far as its user can tell.
        if (is_x_window_destroyed(event)) closed_by_user_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: repaint_ = true; break;
        default: break;
        }
        break;
    default: break;
    }
}

void SdlDisplay::present(const Screen& screen) {
    if (texture_stale_ || screen.generation() != shown_generation_) {
        uint32_t colours[ScreenColours];
        for (int i = 0; i < ScreenColours; ++i) {
            const Rgb rgb = screen.palette_rgb(i);
            colours[i] = 0xFF000000u | uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
        }
        void* texels;
        int pitch;
        if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) == 0) {
            const uint8_t* indices = screen.pixels();
            for (int y = 0; y < ScreenHeight; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
                for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[indices[x]];
                indices += ScreenWidth;
            }
            SDL_UnlockTexture(texture_);
            shown_generation_ = screen.generation();
            texture_stale_ = false;
        }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    repaint_ = false;
}

}  // namespace kospel
