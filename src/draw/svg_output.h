// The Output that writes the drawing as an SVG picture of 640x480: lines as
// paths (up to a thousand joined moves a path), circles and ellipses as
// ellipses, arcs as the arc commands of paths, all one pixel wide and clipped
// to the screen. It draws nothing on a screen;
// it follows the same events the screen would, with the screen's rules.
// What is drawn in colour 0, the background's, erases what it crosses: it
// stands in groups of class "erase" of its own, in its place among the
// rest, for whoever cuts or plots the picture to leave out.
#pragma once

#include <cstdint>

#include "core/output.h"
#include "draw/atomic_file.h"
#include "draw/paint.h"

namespace kospel {

// The most a picture's drawing may take in the file, in bytes: what a
// program draws after its latest CLS. A program that draws more stops with
// Messages::SvgTooLarge, which names this size, and leaves no file. About
// 1.3 million joined lines; far beyond what a browser opens quickly, and
// the bound for an endless drawing.
inline constexpr long MaxSvgBytes = 16'000'000;

class SvgOutput : public Output {
public:
    // The names are kept, not copied; the picture never replaces the
    // program's own file, source, and is titled title (none when nullptr).
    SvgOutput(const char* path, const char* source, const char* title) : path_(path), source_(source), title_(title) {
        take_only(DrawingKinds);
    }

    bool open_display() override;
    void close_display() override;
    void take(const Event& event) override;
    void finish() override;

    // The picture's file, for a watch of its temporary name.
    AtomicFile& file() { return file_; }

private:
    struct Canvas;
    // An arc's start and end vectors' ends, as its event gives them.
    struct ArcVectors {
        int start_x, start_y, end_x, end_y;
    };

    void line(int x0, int y0, int x1, int y1);
    void figure(int left, int top, int right, int bottom, const ArcVectors* arc);
    void end_path();
    void put(const char* text, std::size_t length);
    void start_element(const char* element);
    void point(int64_t x, int64_t y);

    const char* path_;    // kept, not copied
    const char* source_;  // the program's file
    const char* title_;   // the picture's title, the program's name
    AtomicFile file_;
    const char* open_failure_ = nullptr;  // why the file could not be started
    long colour_places_[2] = {};          // where the header spells colour 0, for the end to set
    long drawing_start_ = 0;              // the first byte after the header: CLS goes back here
    uint32_t background_ = 0;             // palette entry 0, 0x00BBGGRR with 6-bit levels
    int colour_ = 0;                      // the drawing colour, 0 to 15
    bool path_open_ = false;              // a <path> of the drawing colour takes more lines
    bool erase_open_ = false;             // a group of elements in colour 0 takes more
    int path_lines_ = 0;                  // lines in it so far
    int64_t path_end_x_ = 0;              // where its last line ended, in hundredths of a pixel
    int64_t path_end_y_ = 0;
};

}  // namespace kospel
