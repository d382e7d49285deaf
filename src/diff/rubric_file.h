// A teacher's rubric: a small TOML file of items, each with its name, its
// points and what it is about, read into the items a mark is made of.
//
//     [[item]]
//     name = "the clock face"   # shown to the learner
//     points = 4
//     scene = 1                 # the picture at WAIT 1; "end" for the last
//
// An item is about one of: the picture of a scene (scene = N or "end"), the
// shapes whatever their colours (shapes = true), the colours (colours =
// true), the ink of one colour (colour = "light red" or 12), each of these
// of every scene or, with scene beside it, of one; a rule (require = "loop",
// forbid = "GOTO", words as --require and --forbid take); the trace (trace
// = true).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/command_entry.h"
#include "diff/marks.h"

namespace kospel {

// Why a rubric is refused, and where.
struct RubricProblem {
    int line;  // from 1; 0 for the file as a whole
    std::string text;
};

// The rubric's items from its text; false with the problem for a text that
// does not parse, an item of no kind or of two, a key it does not know, or
// no points. Scenes are checked against the reference later
// (check_item_scenes).
bool parse_rubric(std::string_view text, const CommandEntry* commands, std::vector<Item>& items,
                  RubricProblem* problem);

// The same from a file, refused when it cannot be read or is longer than a
// rubric can be.
bool read_rubric(const std::string& path, const CommandEntry* commands, std::vector<Item>& items,
                 RubricProblem* problem);

}  // namespace kospel
