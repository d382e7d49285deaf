// The Output that draws: every drawing event becomes screen operations, and
// the screen is shown by a Display (a window, an image file, a page), which
// the run's driver gives its turns: between steps, at a WAIT, at the end.
#pragma once

#include "core/output.h"

namespace kospel {

class Display;
class Screen;

class DrawOutput : public Output {
public:
    DrawOutput(Screen& screen, Display& display);

    bool open_display() override;
    void close_display() override;
    void take(const Event& event) override { paint_screen(screen_, event); }
    // Shows the final screen; an image file is written then.
    void finish() override;

    Screen& screen() { return screen_; }
    Display& display() { return display_; }

    // The screen operations of one event; nothing is shown.
    static void paint_screen(Screen& screen, const Event& event);

    // Puts the screen as a run starts: cleared, blue background, colour 15.
    static void start_screen(Screen& screen);

private:
    Screen& screen_;
    Display& display_;
};

}  // namespace kospel
