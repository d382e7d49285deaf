// Another X client may destroy the window (a window manager's kill, `xdotool
// windowclose`): that is its user closing it. Xlib's own handler of the
// errors that follow, on requests the display library still makes for the
// window that is gone, would end the process with status 1 and its report
// on standard error; the watch takes those errors instead and tells that the
// window is gone.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace kospel {

// Starts watching the window, when it is an X window (nothing otherwise).
void watch_x_window(SDL_Window* window);

// True when the window is known to be gone: an error on it has come, or
// the event is its DestroyNotify.
bool x_window_gone();
bool is_x_window_destroyed(const SDL_Event& event);

// Waits for the answers to every request made so far, so that the errors of
// those for a window that is gone come while the watch takes them: before the
// display library closes the connection, which it does with Xlib's own
// handler back in place.
void settle_x_requests();

// After the display library has let go of the window and of the X
// connection: X errors are Xlib's again.
void stop_watching_x_window();

}  // namespace kospel
