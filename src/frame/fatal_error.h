// The single way out on error. fatal_error never returns: it unwinds with a
// FatalError that only the run sequence (and a test or fuzz harness) catches;
// the catcher restores the display, writes the message and ends the run.
#pragma once

struct FatalError {
    const char* message;  // a fixed text or the MessageBuffer; lives past the throw
};

[[noreturn]] void fatal_error(const char* message);

// Formats a message quoting one name into the MessageBuffer and stops the run.
// The format holds exactly one %s; the name is cut to fit the buffer.
[[noreturn]] void fatal_error_with_name(const char* format, const char* name);
