// fatal_error and its formatting of a message that quotes a name.
#include "core/fatal_error.h"

#include <cstdio>

#include "core/run.h"

namespace kospel {

void fatal_error(const Run& run, const char* message) {
    // The message pointer is kept, not copied, and the exception leaves this frame, so a text in a
    // local array would dangle once it is caught.
    throw FatalError{message, SourceSpan{run.reading.token_start, run.reading.position}};
}

void fatal_error_at(const char* message, SourceSpan where) { throw FatalError{message, where}; }

void fatal_error_in_output(const char* message) { throw FatalError{message, OutputPlace}; }

void fatal_error_with_name_at(Run& run, const char* format, const char* name, SourceSpan where) {
    // snprintf cuts and terminates the text at the buffer's size; name must not point into
    // MessageBuffer, since source and destination may not overlap.
    std::snprintf(run.MessageBuffer, sizeof run.MessageBuffer, format, name);
    fatal_error_at(run.MessageBuffer, where);
}

void fatal_error_with_name(Run& run, const char* format, const char* name) {
    std::snprintf(run.MessageBuffer, sizeof run.MessageBuffer, format, name);
    fatal_error(run, run.MessageBuffer);
}

}  // namespace kospel
