// Drawing the events of a run on the screen.
#include "draw/draw_output.h"

#include "draw/display.h"
#include "draw/paint.h"
#include "draw/palette.h"
#include "draw/screen.h"

namespace kospel {

namespace {

// The screen as a canvas.
struct ScreenCanvas {
    Screen& screen;
    void clear() { screen.clear(); }
    void colour(int remainder) { screen.set_colour(remainder); }
    void background(int remainder) { screen.set_background(background_for(remainder)); }
    void line(int x0, int y0, int x1, int y1) {
        screen.move_to(x0, y0);
        screen.line_to(x1, y1);
    }
    void move(int x, int y) { screen.move_to(x, y); }
    void ellipse(int x1, int y1, int x2, int y2) { screen.ellipse(2, x1, y1, x2, y2); }
    void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        screen.arc(x1, y1, x2, y2, x3, y3, x4, y4);
    }
};

}  // namespace

DrawOutput::DrawOutput(Screen& screen, Display& display) : screen_(screen), display_(display) {
    take_only(DrawingKinds);
}

void DrawOutput::start_screen(Screen& screen) {
    screen.reset();
    screen.set_background(StartBackground);
    screen.set_colour(StartDrawingColour);
}

bool DrawOutput::open_display() {
    if (!display_.open()) return false;
    start_screen(screen_);
    return true;
}

void DrawOutput::close_display() { display_.close(); }

// Out of line, so that an event that draws little costs no more than its
// call.
[[gnu::noinline]] void DrawOutput::paint_screen(Screen& screen, const Event& event) {
    ScreenCanvas canvas{screen};
    paint(canvas, event);
}

void DrawOutput::finish() {
    // A window's user may close it during the last wait, which ends the run
    // as well as a key does.
    (void)display_.finish(screen_);
}

}  // namespace kospel
