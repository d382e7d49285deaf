/* Times a windowed program from X events: starts it, notes when its window is
   mapped (MapNotify on the root window), sends that window a key at once
   (kospel keeps a key typed early and ends its final wait with it), and
   notes when the process exits. Prints "MAP_MS TOTAL_MS"; exits 1 when the
   program fails or shows no window within 60 seconds.
   Usage: window_timer PROGRAM [ARGS...]   (DISPLAY must be set) */
#include <poll.h>
#include <spawn.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/wait.h>

extern char** environ;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec * 1e-6;
}

static void send_key(Display* display, Window window, int type) {
    XKeyEvent key = {0};
    key.type = type;
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, XK_space);
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, (XEvent*)&key);
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const double start = now_ms();
    pid_t pid;
    if (posix_spawn(&pid, argv[1], NULL, NULL, &argv[1], environ) != 0) {
        perror(argv[1]);
        return 1;
    }
    double mapped = -1;
    struct pollfd x = {ConnectionNumber(display), POLLIN, 0};
    while (mapped < 0) {
        if (XPending(display) == 0) {
            if (poll(&x, 1, 100) == 0 && now_ms() - start > 60000) break;
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                fprintf(stderr, "%s ended before its window showed\n", argv[1]);
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            mapped = now_ms() - start;
            send_key(display, event.xmap.window, KeyPress);
            send_key(display, event.xmap.window, KeyRelease);
            XFlush(display);
        }
    }
    if (mapped < 0) {
        fprintf(stderr, "%s showed no window\n", argv[1]);
        return 1;
    }
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s did not exit with status 0\n", argv[1]);
        return 1;
    }
    printf("%.2f %.2f\n", mapped, now_ms() - start);
    XCloseDisplay(display);
    return 0;
}
