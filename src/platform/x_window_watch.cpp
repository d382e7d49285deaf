// The X error handler and the DestroyNotify of the window.
#include "platform/x_window_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kospel {

namespace {

Display* Connection = nullptr;
Window Watched = 0;
bool Watching = false;
bool Gone = false;
XErrorHandler PreviousHandler = nullptr;

// Errors on the window are expected once it is gone, and mean nothing else;
// any other error is Xlib's to report, as before.
int on_x_error(Display* display, XErrorEvent* error) {
    if (Watched != 0 && error->resourceid == Watched) {
        Gone = true;
        return 0;
    }
    return PreviousHandler != nullptr ? PreviousHandler(display, error) : 0;
}

}  // namespace

void watch_x_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (Watching || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    Connection = info.info.x11.display;
    Watched = info.info.x11.window;
    Gone = false;
    PreviousHandler = XSetErrorHandler(on_x_error);
    Watching = true;
    // The window's own X events, its DestroyNotify among them, come as
    // SDL_SYSWMEVENT.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool x_window_gone() { return Gone; }

bool is_x_window_destroyed(const SDL_Event& event) {
    if (!Watching || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || x.xdestroywindow.window != Watched) return false;
    Gone = true;
    return true;
}

void settle_x_requests() {
    if (Watching && Connection != nullptr) XSync(Connection, False);
}

void stop_watching_x_window() {
    if (!Watching) return;
    XSetErrorHandler(PreviousHandler);
    PreviousHandler = nullptr;
    Connection = nullptr;
    Watched = 0;
    Watching = false;
}

}  // namespace kospel
