// fatal_error and its formatting of a message that quotes a name.
#include "core/fatal_error.h"

#include <cstdio>

#include "core/run_state.h"

namespace kospel {

void fatal_error(const char* message) { throw FatalError{message, SourceSpan{State.token_start, State.position}}; }

void fatal_error_at(const char* message, SourceSpan where) { throw FatalError{message, where}; }

void fatal_error_with_name_at(const char* format, const char* name, SourceSpan where) {
    std::snprintf(State.MessageBuffer, sizeof State.MessageBuffer, format, name);
    fatal_error_at(State.MessageBuffer, where);
}

void fatal_error_with_name(const char* format, const char* name) {
    std::snprintf(State.MessageBuffer, sizeof State.MessageBuffer, format, name);
    fatal_error(State.MessageBuffer);
}

void close_run() { throw RunClosed{}; }

}  // namespace kospel
