// Waiting for a key on standard input.
#include "platform/stdin_keyboard.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kospel {

namespace {

struct termios SavedTerminal;
volatile std::sig_atomic_t TerminalIsRaw = 0;

// Puts the terminal back and lets the signal end the process as it would have.
void restore_and_reraise(int signal_number) {
    if (TerminalIsRaw) tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void read_one_byte() {
    unsigned char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {}
}

}  // namespace

void StdinKeyboard::wait_for_key() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &SavedTerminal) != 0) {
        read_one_byte();
        return;
    }
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    struct sigaction old_int {
    }, old_term{}, old_hup{};
    sigaction(SIGINT, &action, &old_int);
    sigaction(SIGTERM, &action, &old_term);
    sigaction(SIGHUP, &action, &old_hup);

    struct termios raw = SavedTerminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps a key typed before the wait, so it is taken at once.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) TerminalIsRaw = 1;
    read_one_byte();
    if (TerminalIsRaw) tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
    TerminalIsRaw = 0;

    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGHUP, &old_hup, nullptr);
}

}  // namespace kospel
