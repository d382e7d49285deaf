// What ends the window's program from outside the window. Ctrl-C and SIGTERM
// end it at once with status 0, as closing the window does, at every moment:
// also while the display library starts, whose own handlers would only queue
// a quit event that nobody reads while it waits for the display. And a
// display that does not answer within a few seconds of the start is no
// display: the start gives up with the text it was given.
#pragma once

namespace kospel {

// From now until give_back_interrupts, SIGINT and SIGTERM end the process
// with status 0 (unless they were ignored when it started, as a shell leaves
// SIGINT for a job in the background: they stay ignored).
void end_at_once_on_interrupts();
void give_back_interrupts();

// Until the deadline is called off, a start that takes longer than
// StartSeconds writes text to standard error (or to the descriptor given by
// errors_go_to while standard error is silenced) and ends the process with
// status 1.
inline constexpr unsigned StartSeconds = 5;
void set_start_deadline(const char* text);
void errors_go_to(int descriptor);
void call_off_start_deadline();

}  // namespace kospel
