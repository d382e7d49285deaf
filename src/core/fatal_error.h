// The one way out of a run besides its normal end. fatal_error never returns:
// it unwinds with a FatalError that only resume() and the run's start and end
// in the frame catch; the run then ends with its message and place.
#pragma once

#include "core/events.h"

namespace kospel {

struct Run;

struct FatalError {
    const char* message;  // a fixed text or one of the run's message buffers; lives past the throw
    SourceSpan where;     // the token being read when the error was found, up to the read position
};

[[noreturn]] void fatal_error(const Run& run, const char* message);

// The same, for an error whose cause stands elsewhere than the token being
// read: the opener that was never closed.
[[noreturn]] void fatal_error_at(const char* message, SourceSpan where);

// An output's failure (a trace that cannot be written, a limit of its own),
// which knows nothing of the run: the run stops where it stands, and resume
// puts the place of the token being read on the error.
[[noreturn]] void fatal_error_in_output(const char* message);

// The place of an error raised by an output, until resume gives it its own.
constexpr SourceSpan OutputPlace{-1, -1};

// Formats a message quoting one name into the run's MessageBuffer and stops
// the run. The format holds exactly one %s; the name is cut to fit the buffer.
[[noreturn]] void fatal_error_with_name(Run& run, const char* format, const char* name);
[[noreturn]] void fatal_error_with_name_at(Run& run, const char* format, const char* name, SourceSpan where);

}  // namespace kospel
