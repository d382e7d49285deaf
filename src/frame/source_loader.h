// load_source: the first phase of a run. Loads the whole text into the
// SourceBuffer, comments removed and runs of white space reduced, then
// prepares the display and the turtle.
#pragma once

void load_source();
