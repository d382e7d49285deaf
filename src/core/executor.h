// run_program: executes the main program from position to the end of the text.
#pragma once

namespace kospel {

void run_program();

}  // namespace kospel
