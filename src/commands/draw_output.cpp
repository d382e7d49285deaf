// Drawing the events of a run on the screen.
#include "commands/draw_output.h"

#include "commands/palette.h"
#include "platform/display.h"
#include "platform/screen.h"

bool DrawOutput::set_up_display() {
    if (!display_.open()) return false;
    screen_.reset();
    screen_.set_background(StartBackground);
    screen_.set_colour(StartDrawingColour);
    return true;
}

void DrawOutput::restore_display() { display_.close(); }

void DrawOutput::report(const Event& event) {
    draw(event);
    display_.update(screen_);
}

void DrawOutput::draw(const Event& event) {
    const Value* v = event.values;
    switch (event.kind) {
    case EventKind::Cls:
        screen_.clear();
        break;
    case EventKind::Forward:
        // distance, old x, old y, new x, new y, pen down. With the pen up the
        // current point stays where it was.
        if (v[5] != 0) {
            screen_.move_to(v[1], v[2]);
            screen_.line_to(v[3], v[4]);
        }
        break;
    case EventKind::GoTo:
        // gx, gy, old x, old y, pen down.
        if (v[4] != 0) {
            screen_.move_to(v[2], v[3]);
            screen_.line_to(v[0], v[1]);
        } else {
            screen_.move_to(v[0], v[1]);
        }
        break;
    case EventKind::Fg:
        // The remainder by 16; a negative one is out of range and selects 15.
        screen_.set_colour(v[0]);
        break;
    case EventKind::Bg:
        // The table has no entry for a negative remainder. Like FG, such a
        // colour is taken as the highest index, 15 (white), so nothing outside
        // the table is read.
        screen_.set_background(PaletteTable[v[0] >= 0 ? v[0] : PaletteSize - 1]);
        break;
    case EventKind::Circle:
        // x, y, radius, then the box.
        screen_.ellipse(2, v[3], v[4], v[5], v[6]);
        screen_.move_to(v[0], v[1]);
        break;
    case EventKind::Ellipse:
        // x, y, half-axes, then the box.
        screen_.ellipse(2, v[4], v[5], v[6], v[7]);
        screen_.move_to(v[0], v[1]);
        break;
    case EventKind::Arc:
        // x, y, radius, degrees, the box, the start and end points.
        screen_.arc(v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
        screen_.move_to(v[0], v[1]);
        break;
    default:
        break;
    }
}

void DrawOutput::wait_for_key() { display_.wait_for_key(screen_); }

void DrawOutput::finish_run() { display_.finish(screen_); }
