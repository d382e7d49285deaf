// Signal handlers for the window's program.
#include "platform/window_guard.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace kospel {

namespace {

// Takes over SIGINT, SIGTERM and SIGALRM through take(), which saves the earlier action for the
// matching release to restore. Each flag tells whether its saved action is valid, so a repeated
// call does not save this code's own handler as the previous one. The start deadline is an alarm
// whose handler writes a text prepared beforehand.
struct sigaction PreviousInterrupt;
struct sigaction PreviousTerminate;
bool TookInterrupt = false;
bool TookTerminate = false;

const char* DeadlineText = nullptr;
std::size_t DeadlineLength = 0;
volatile std::sig_atomic_t ErrorDescriptor = STDERR_FILENO;
struct sigaction PreviousAlarm;
bool DeadlineSet = false;

// _exit skips atexit handlers and stdio flushing, which must not run inside a signal handler.
void end_at_once(int) { _exit(0); }

void give_up_starting(int) {
    [[maybe_unused]] const ssize_t written = write(ErrorDescriptor, DeadlineText, DeadlineLength);
    _exit(1);
}

bool take(int signal_number, void (*handler)(int), struct sigaction* previous) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return false;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    return sigaction(signal_number, &action, previous) == 0;
}

}  // namespace

void end_at_once_on_interrupts() {
    if (!TookInterrupt) TookInterrupt = take(SIGINT, end_at_once, &PreviousInterrupt);
    if (!TookTerminate) TookTerminate = take(SIGTERM, end_at_once, &PreviousTerminate);
}

void give_back_interrupts() {
    if (TookInterrupt) sigaction(SIGINT, &PreviousInterrupt, nullptr);
    if (TookTerminate) sigaction(SIGTERM, &PreviousTerminate, nullptr);
    TookInterrupt = TookTerminate = false;
}

void set_start_deadline(const char* text) {
    DeadlineText = text;
    // Measured here so that the handler needs only write and _exit; the text itself is not copied
    // and must outlive the deadline.
    DeadlineLength = std::strlen(text);
    ErrorDescriptor = STDERR_FILENO;
    if (!DeadlineSet) DeadlineSet = take(SIGALRM, give_up_starting, &PreviousAlarm);
    if (DeadlineSet) alarm(StartSeconds);
}

void errors_go_to(int descriptor) { ErrorDescriptor = descriptor; }

void call_off_start_deadline() {
    if (!DeadlineSet) return;
    // Cancelled before the old action returns, since a late SIGALRM under the default action would
    // end the process.
    alarm(0);
    sigaction(SIGALRM, &PreviousAlarm, nullptr);
    DeadlineSet = false;
    ErrorDescriptor = STDERR_FILENO;
}

}  // namespace kospel
