// What the drawing output needs from the place where its screen is shown: a
// window, an image file or a web page. The screen itself is drawn elsewhere;
// a display only shows it, takes keys and tells when it cannot be had. The
// run's driver calls it between the run's steps and at its stops.
#pragma once

namespace kospel {

class Screen;

class Display {
public:
    virtual ~Display() = default;

    // Makes the display ready to show a 640x480 screen; false when there is
    // none to be had (the run then stops with "Must have a VGA"). Everything
    // a display needs for a run is allocated here, not while drawing.
    virtual bool open() = 0;

    // Gives the display back. Safe when it was never opened, and when it has
    // been closed already.
    virtual void close() = 0;

    // Between steps of a run: may show the screen, but no more often than
    // the display can show a new picture, and keeps the display answering
    // its user during long runs. False when the user has closed the display:
    // the run then ends.
    [[nodiscard]] virtual bool update(const Screen& screen) = 0;

    // At a WAIT: takes one key, a key pressed earlier in the run and not
    // taken yet at once; otherwise the screen is shown first and the wait
    // begins. False when the user closed the display instead.
    [[nodiscard]] virtual bool wait_for_key(const Screen& screen) = 0;

    // The normal end of a run: shows the final screen (and, for a window,
    // waits for a key), then closes the display. False when the user closed
    // it during the wait.
    [[nodiscard]] virtual bool finish(const Screen& screen) = 0;
};

// A display nobody watches: always there, every key there at once, and the
// screen left as it is at the end (a checker's runs, the page, which shows
// the screen itself).
class HeadlessDisplay : public Display {
public:
    bool open() override { return true; }
    void close() override {}
    bool update(const Screen&) override { return true; }
    bool wait_for_key(const Screen&) override { return true; }
    bool finish(const Screen&) override { return true; }
};

}  // namespace kospel
