// The 640x480 screen of 16 colour indices: a framebuffer of indices, a
// 16-entry palette whose entry 0 is the background, a drawing colour and a
// current point, with the drawing operations the commands rely on. Pixels keep
// their indices; colours are applied only when the screen is shown, so a new
// background recolours every pixel of index 0 at once. Everything is clipped
// to the screen, by computation rather than by testing pixels, so a figure far
// off the screen costs about what its visible part costs.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "draw/palette.h"

namespace kospel {

// ScreenWidth and ScreenHeight are the language's (core/values.h).
constexpr int ScreenColours = 16;

// Coordinates are signed 16-bit values, as the commands compute them; an int
// beyond that range is first limited to it, so no product can overflow.
constexpr int CoordinateMin = -32768;
constexpr int CoordinateMax = 32767;

class Screen {
public:
    Screen();

    // All pixels 0, the mode's own palette, drawing colour 15, current point
    // at the centre, where the turtle starts: the state right after the mode
    // is set.
    void reset();

    // 0 to 15 becomes the drawing colour; any other value selects 15.
    void set_colour(int index);

    // Palette entry 0 becomes the colour value 0x00BBGGRR (6-bit levels; the
    // two high bits of each level are dropped: a level has six bits).
    void set_background(uint32_t colour_value);

    // Every pixel gets index 0.
    void clear();

    // The current point: move_to sets it; line_to draws a one-pixel solid
    // line from it to (x, y), both end points included, and leaves it there.
    // The line from a to b has exactly the pixels of the line from b to a.
    void move_to(int x, int y);
    void line_to(int x, int y);

    // The ellipse inscribed in the box with corners (x1, y1) and (x2, y2),
    // given in either order: centre ((x1 + x2) / 2, (y1 + y2) / 2) cut toward
    // zero, half-axes |x2 - x1| / 2 and |y2 - y1| / 2. Control 2 draws the
    // outline, 3 the outline and its inside; other controls draw nothing, and
    // so does a box of zero width or height. The current point stays.
    void ellipse(int control, int x1, int y1, int x2, int y2);

    // The part of that ellipse's outline that runs counter-clockwise as seen
    // on the screen from the direction of (x3, y3) to the direction of
    // (x4, y4), both seen from the box's centre, end directions included. Its
    // pixels are a subset of the whole outline's. Two vectors of the same
    // direction draw nothing; a vector of length 0 points right.
    void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    // Row-major colour indices, ScreenWidth * ScreenHeight of them.
    const uint8_t* pixels() const { return pixels_; }
    uint8_t pixel(int x, int y) const { return pixels_[y * ScreenWidth + x]; }

    // Palette entry i as 0x00BBGGRR with 6-bit levels.
    uint32_t palette_entry(int i) const { return palette_[i]; }

    // Palette entry i as 8-bit red, green and blue.
    Rgb palette_rgb(int i) const { return colour_rgb(palette_[i]); }

    int colour() const { return colour_; }
    int current_x() const { return current_x_; }
    int current_y() const { return current_y_; }

    // Raised by every operation that may change what the screen shows, so a
    // window can tell whether it has anything new to present.
    uint64_t generation() const { return generation_; }

    // Pixel writes since the last reset, a pixel written twice counting twice:
    // what a figure really cost, and proof that an outline is drawn once.
    uint64_t plotted() const { return plotted_; }

private:
    struct Sector;

    static int limit(int v) { return v < CoordinateMin ? CoordinateMin : v > CoordinateMax ? CoordinateMax : v; }

    // Every pixel is written through here.
    void plot(int x, int y) {
        pixels_[y * ScreenWidth + x] = static_cast<uint8_t>(colour_);
        ++plotted_;
    }

    // Lines: the clipped special cases, and the general one walked along its
    // major axis, x when Steep is false and y (with the roles swapped) when
    // it is true.
    void draw_row(int y, int x_from, int x_to);
    void draw_column(int x, int y_from, int y_to);
    template <bool Steep>
    void draw_sloped(int x0, int y0, int x1, int y1);

    // Figures: the rows of one quadrant of the box's ellipse, mirrored into
    // the four; outline or fill, and for an arc only the pixels in its sector.
    enum class Figure { Outline, Fill };
    void draw_figure(Figure figure, int x1, int y1, int x2, int y2, const Sector* sector);

    uint8_t pixels_[ScreenWidth * ScreenHeight];  // colour index of every pixel
    uint32_t palette_[ScreenColours];             // 0x00BBGGRR, 6-bit levels
    int colour_;                                  // drawing colour index, 0 to 15
    int current_x_;                               // current point
    int current_y_;
    uint64_t generation_;  // see generation()
    uint64_t plotted_;     // see plotted()
};

}  // namespace kospel
