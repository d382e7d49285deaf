// A mark a teacher can sign: items, each worth points and each passed or
// not, so that the mark says what the answer got right rather than what
// share of its pixels matched (a clock face's ink would swamp its hands').
// By default an item a scene of the reference, one for the shapes whatever
// their colours, one for the colours, one for each rule and one for the
// trace when traces are compared; a teacher's rubric gives its own
// (diff/rubric_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diff/requirements.h"
#include "diff/verdict.h"

namespace kospel {

// ORDER ItemKind: what an item is about, as its rubric's key names it.
enum class ItemKind : uint8_t {
    Scene,    // the picture of one scene, colour by colour
    Shapes,   // the shapes of one scene or of every one, colours aside
    Colours,  // the colours of every scene (or one): background and ink on the right lines
    Colour,   // the ink of one colour in every scene (or one)
    Require,  // the program uses what the rule names
    Forbid,   // the program does not use what the rule names
    Trace,    // the trace is the reference's, step for step
};

// An item's scene: from 1, the reference's scenes in order (WAIT 1 first),
// or one of these.
constexpr int EveryScene = 0;
constexpr int EndScene = -1;

struct Item {
    ItemKind kind;
    std::string name;  // as the learner reads it
    double points;     // above 0
    int scene;         // from 1, EveryScene or EndScene
    int colour;        // Colour: the colour's number
    Uses rule;         // Require, Forbid
    int line;          // where the rubric gives it; 0 for an item of the defaults
};

// The default items for a reference of scenes scenes (its WAITs and its
// end) under the judging: a point each.
std::vector<Item> default_items(int scenes, const Judging& judging);

// Whether any item asks for scenes compared with their colours ignored.
bool needs_shapes(const std::vector<Item>& items);

// The items' scenes checked against the reference's count of them: false
// with the first item's line and why when one names a scene the reference
// does not have.
bool check_item_scenes(const std::vector<Item>& items, int scenes, int* line, std::string* problem);

struct ItemResult {
    std::string name;  // the item's
    double points;     // the item's
    bool passed;
    double earned;       // the item's points when passed, else 0
    std::string reason;  // why it failed; empty when it passed
};

struct Marks {
    std::vector<ItemResult> items;  // in the items' order
    double earned;
    double total;  // every item's points
    // The mark from 0 to 1: earned of total.
    double share() const { return total > 0 ? earned / total : 0; }
};

// What each item came to for the verdict.
Marks mark_of(const Verdict& verdict, const Judging& judging, const std::vector<Item>& items);

}  // namespace kospel
