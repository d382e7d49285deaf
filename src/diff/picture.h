// Comparing two scenes as a person looks at them: colour by colour, each
// colour's visible ink in one scene matched by ink of the same colour in the
// other within a tolerance for where a pixel lies, and what is left
// unmatched gathered into connected groups (a missing or extra line is a
// group of many pixels, a stray corner one of one or two).
#pragma once

#include <cstdint>
#include <memory>

#include "diff/scene.h"

namespace kospel {

// What a group's pixels look like.
enum class Shape : uint8_t { Pixels, Line, Bent, Circle };

// A group of unmatched pixels of one colour, each within GroupReach of
// another across, down or diagonally, and pieces of such pixels whose boxes
// lie within a few pixels of each other: so a line or a circle that another
// figure's ink crosses (and so matches there) is still one group.
constexpr int GroupReach = 3;

struct Group {
    bool missing;    // the reference's ink that the program lacks; otherwise ink the reference lacks
    int16_t colour;  // the colour's number (its palette entry)
    int16_t other;   // the colour the other scene has there instead, -1 for none
    int32_t pixels;
    int16_t left, top, right, bottom;  // the box around it, its edges included
    Shape shape;
    int16_t x1, y1, x2, y2;      // a line's ends, or a circle's centre (x1, y1) and radius x2
    int16_t corner_x, corner_y;  // where a bent line's two lines meet
};

// The largest groups of a comparison that are kept to describe.
constexpr int MaxGroupsKept = 6;

// A pixel is drawn when its colour is not the background's, so a line in the
// background's colour counts as not drawn, as nobody sees it. The ink of a
// colour is the drawn pixels that colour painted since the screen was last
// cleared: where two colours crossed, both.
struct SceneComparison {
    int64_t expected_drawn;       // drawn pixels of the reference's scene
    int64_t actual_drawn;         // drawn pixels of the program's
    int64_t missing;              // the reference's ink left unmatched
    int64_t extra;                // the program's ink left unmatched
    int64_t largest_group;        // pixels of the largest group of either kind
    int32_t group_count;          // groups of either kind
    bool background_matches;      // both backgrounds have the same colour
    int16_t expected_background;  // the backgrounds' colour numbers (BG's), -1 for one of no number
    int16_t actual_background;
    int32_t kept;  // groups in groups, the largest first
    Group groups[MaxGroupsKept];
    // For a mark's items about colours: the largest group of each colour
    // number (missing or extra), and the largest that lies on ink of
    // another colour, which only a wrong colour explains.
    int32_t largest_of_colour[ScreenColours];
    int32_t largest_wrong_colour;
};

// Whether a comparison tells colours apart, or takes every drawn pixel as
// one ink: the shapes of a scene whatever their colours and its background.
enum class Colours : uint8_t { Apart, Ignored };

// The most tolerance a comparison takes: far beyond any use, and small enough
// that the search around a pixel stays cheap.
constexpr int MaxTolerance = 100;

// What a pixel is in a comparison's marks.
// WrongColourMark is added where a pixel's group lies on ink of another
// colour in the other scene.
enum Mark : uint8_t { Unmarked = 0, MissingMark = 1, ExtraMark = 2, WrongColourMark = 4 };

// Compares scenes, keeping its large work buffers from one comparison to the
// next.
class SceneComparer {
public:
    SceneComparer();
    ~SceneComparer();
    SceneComparer(const SceneComparer&) = delete;
    SceneComparer& operator=(const SceneComparer&) = delete;

    SceneComparison compare(const Scene& expected, const Scene& actual, int tolerance,
                            Colours colours = Colours::Apart);

    // The latest comparison's marks, a Mark for each pixel (both when a pixel
    // is missing in one colour and extra in another).
    const uint8_t* marks() const;

    struct Work;  // the buffers, private to the comparison's file

private:
    std::unique_ptr<Work> work_;
};

// The palette number of a colour: the first entry of the table of 16 with
// that colour, or -1.
int colour_number(Rgb rgb);

}  // namespace kospel
