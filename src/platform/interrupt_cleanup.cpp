// The signal handler that removes unfinished picture files.
#include "platform/interrupt_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace kospel {

namespace {

// The names the handler removes: a handler may only read what is atomic, and
// a name is published whole, after the file exists, and withdrawn before its
// buffer changes.
constexpr int Slots = 4;
std::atomic<const char*> Leftovers[Slots];
static_assert(std::atomic<const char*>::is_always_lock_free, "a handler reads the names without a lock");

bool HandlersSet = false;

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void remove_and_end(int signal_number) {
    for (std::atomic<const char*>& slot : Leftovers) {
        const char* name = slot.load();
        if (name != nullptr) unlink(name);
    }
    // The handler was reset to the default on entry: raised again, the
    // signal ends the process once this handler returns.
    raise(signal_number);
}

void set_handlers() {
    HandlersSet = true;
    for (const int signal_number : EndingSignals) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        action.sa_flags = static_cast<int>(SA_RESETHAND);
        sigemptyset(&action.sa_mask);
        for (const int other : EndingSignals) sigaddset(&action.sa_mask, other);
        sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace

void RemovedOnInterrupt::made(const char* name) {
    gone();
    if (!HandlersSet) set_handlers();
    for (int i = 0; i < Slots; ++i) {
        const char* empty = nullptr;
        if (Leftovers[i].compare_exchange_strong(empty, name)) {
            slot_ = i;
            return;
        }
    }
}

void RemovedOnInterrupt::gone() {
    if (slot_ < 0) return;
    Leftovers[slot_].store(nullptr);
    slot_ = -1;
}

}  // namespace kospel
