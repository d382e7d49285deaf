// The ways out of a run besides its normal end. fatal_error never returns: it
// unwinds with a FatalError that only the run sequence (and a test or fuzz
// harness) catches; the catcher restores the display, writes the message and
// ends the run with status 1. An output whose user ends the run (closing the
// window) unwinds the same way with a RunClosed, and the run ends with 0.
#pragma once

#include "core/events.h"

namespace kospel {

struct FatalError {
    const char* message;  // a fixed text or the MessageBuffer; lives past the throw
    SourceSpan where;     // the token being read when the error was found, up to the read position
};

struct RunClosed {};

[[noreturn]] void fatal_error(const char* message);

// The same, for an error whose cause stands elsewhere than the token being
// read: the opener that was never closed.
[[noreturn]] void fatal_error_at(const char* message, SourceSpan where);

// Formats a message quoting one name into the MessageBuffer and stops the run.
// The format holds exactly one %s; the name is cut to fit the buffer.
[[noreturn]] void fatal_error_with_name(const char* format, const char* name);
[[noreturn]] void fatal_error_with_name_at(const char* format, const char* name, SourceSpan where);

// The user has ended the run: it stops at once, as if the text had ended.
[[noreturn]] void close_run();

}  // namespace kospel
