// The cause behind a failure, in words that tell a learner what to mend: a
// byte-order mark, an empty file, which loop never ended and after how
// many steps, a conditional without its `!`, an opener never closed, a
// definition after the main program, a subroutine defined but never
// called. Said by the diagnostics' own sentences (diagnose/analysis.h), as
// the editor and the page say them.
#pragma once

#include <cstddef>

#include "diff/verdict.h"

namespace kospel {

// For a verdict that is not a pass: the causes the program's text and run
// show, into the verdict's cause, joined by "; " in the reasons' own case
// (no capital, no full stop); left empty when none applies.
void note_causes(const unsigned char* bytes, std::size_t size, const Judging& judging, Verdict& verdict);

}  // namespace kospel
