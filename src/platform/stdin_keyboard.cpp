// Waiting for a key on standard input.
#include "platform/stdin_keyboard.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kospel {

namespace {

struct termios SavedTerminal;  // as the wait found it
struct termios RawTerminal;    // as the wait reads its key
volatile std::sig_atomic_t TerminalIsRaw = 0;

// The signals whose default action ends the process and that a handler may
// catch; the real-time ones are added by number.
constexpr int EndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The flags, as sigaction's int (some systems define them unsigned).
constexpr int ResetAndNoDefer = static_cast<int>(SA_RESETHAND | SA_NODEFER);
constexpr int Restart = static_cast<int>(SA_RESTART);

// What each signal did before the wait, for those the wait took over.
struct sigaction Previous[NSIG];
bool Taken[NSIG];

// Puts the terminal back and lets the signal end the process as it would
// have: the handler was reset on entry and the signal is not blocked in it.
void restore_and_reraise(int signal_number) {
    if (TerminalIsRaw) tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
    std::raise(signal_number);
}

// A job stop (Ctrl-Z): the terminal goes back to the shell as it was while
// the job is stopped, and the wait takes raw mode back when it goes on. Where
// the stop is discarded (an orphaned process group), raise returns at once.
void stop_with_terminal_back(int) {
    const int saved_errno = errno;
    if (TerminalIsRaw) tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction mine {};
    sigaction(SIGTSTP, &stop, &mine);
    sigset_t only_stop;
    sigemptyset(&only_stop);
    sigaddset(&only_stop, SIGTSTP);
    sigset_t before;
    sigprocmask(SIG_UNBLOCK, &only_stop, &before);
    std::raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &mine, nullptr);
    if (TerminalIsRaw) tcsetattr(STDIN_FILENO, TCSANOW, &RawTerminal);
    errno = saved_errno;
}

// Going on after a stop that could not be caught (SIGSTOP): the shell may
// have put its own settings back meanwhile.
void retake_raw_mode(int) {
    const int saved_errno = errno;
    if (TerminalIsRaw) tcsetattr(STDIN_FILENO, TCSANOW, &RawTerminal);
    errno = saved_errno;
}

// Takes the signal over for the wait, unless it is ignored or handled by
// someone else already (a signal ignored when the program started, as a
// shell leaves SIGINT for a job in the background, stays ignored).
void take_over(int signal_number, void (*handler)(int), int flags) {
    if (signal_number <= 0 || signal_number >= NSIG) return;
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    if (sigaction(signal_number, &action, &Previous[signal_number]) == 0) Taken[signal_number] = true;
}

void take_over_signals() {
    for (const int signal_number : EndingSignals) take_over(signal_number, restore_and_reraise, ResetAndNoDefer);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        take_over(signal_number, restore_and_reraise, ResetAndNoDefer);
    take_over(SIGTSTP, stop_with_terminal_back, Restart);
    take_over(SIGCONT, retake_raw_mode, Restart);
}

void give_signals_back() {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (!Taken[signal_number]) continue;
        sigaction(signal_number, &Previous[signal_number], nullptr);
        Taken[signal_number] = false;
    }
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
    RawTerminal = SavedTerminal;
    RawTerminal.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    RawTerminal.c_cc[VMIN] = 1;
    RawTerminal.c_cc[VTIME] = 0;

    // Signals wait while the handlers and the terminal change together, so
    // that none finds one changed without the other.
    sigset_t everything;
    sigfillset(&everything);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &everything, &before);
    take_over_signals();
    // TCSANOW keeps a key typed before the wait, so it is taken at once.
    TerminalIsRaw = tcsetattr(STDIN_FILENO, TCSANOW, &RawTerminal) == 0 ? 1 : 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);

    read_one_byte();

    sigprocmask(SIG_BLOCK, &everything, &before);
    if (TerminalIsRaw) tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
    TerminalIsRaw = 0;
    give_signals_back();
    // A signal that came meanwhile now does what it always did.
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace kospel
