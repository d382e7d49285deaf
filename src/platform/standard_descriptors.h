// Descriptors 0 to 2 as the programs need them: open. A parent may start a
// program with one of them closed (`prog 2>&-`); the next file the program
// opens would then take that number, and a trace or a message meant for the
// closed stream would land in it: in the source, in an image, in the X
// protocol stream of the window.
#pragma once

namespace kospel {

// Opens /dev/null on each of descriptors 0 to 2 that is closed. To be called
// first in main, before anything opens a file.
void open_closed_standard_descriptors();

}  // namespace kospel
