// kospeldiff's check of an answer, run for Python in a process of its own so
// that Ctrl-C (or a notebook's interrupt) stops it at once: the checker's own
// limits are of processor time and steps, and a check without a step limit
// would otherwise hold the caller until its timeout. The caller waits with
// the interpreter's lock let go, taking it back a few times a second to see
// whether a signal came.
#pragma once

#include <cstddef>

#include "diff/answer_check.h"

namespace kospel::python {

// check_answer's verdict from a child process. A signal Python has caught
// kills the child (and its workers with it), removes its temporary files and
// raises the signal's exception (KeyboardInterrupt). A child that ends
// without its verdict (killed from outside) is a RuntimeError.
AnswerCheck check_answer_apart(const unsigned char* reference, std::size_t reference_size, const unsigned char* answer,
                               std::size_t answer_size, const char* name, const CheckerSettings& settings);

}  // namespace kospel::python
