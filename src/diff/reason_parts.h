// The parts a verdict's reasons are made of, for whatever tells a part of a
// verdict on its own: a mark's items each give the reasons of their own
// part of the picture, the program or the trace, in the same words as the
// verdict's line.
#pragma once

#include <string>
#include <vector>

#include "diff/picture.h"
#include "diff/verdict.h"

namespace kospel {

// Which part of the picture a group lies in: "the top left of the picture".
std::string part_of_picture(const Group& group);

// What a group's pixels look like and where, without its colour: "a line
// from (220,160) to (320,100)".
std::string shape_of(const Group& group);

// A group as a reason: "missing: a brown (6) line ...", "not expected: ...",
// or "... is red (4) where light red (12) is expected"; with hide, nothing
// of where the reference's ink lies.
std::string group_text(const Group& group, bool hide);

// One scene's reasons, each a part of the line: its background, its
// largest groups, its ink beyond the reference's.
void picture_reasons(const SceneComparison& picture, const Judging& judging, std::vector<std::string>& out);

// "largest difference 37 pixels, 37 of 1957 drawn pixels unmatched (1.9%)",
// or nothing when every pixel matched.
std::string difference_summary(const SceneComparison& picture);

// The first trace line that differs, as a reason.
std::string trace_reason(const Verdict& verdict, const Judging& judging);

// How the run ended, when that is a reason of its own (an error, a limit, a
// file that cannot be read); empty for a run that ended by itself.
std::string ending_reason(const Verdict& verdict, const Judging& judging);

}  // namespace kospel
