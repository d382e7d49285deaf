// The keyboard of the terminal behind standard input. On a terminal it reads
// one key in raw mode without echo and puts the terminal back afterwards, also
// when any signal that ends the process arrives during the wait (Ctrl-C,
// Ctrl-\, SIGTERM, SIGHUP, SIGUSR1, SIGALRM and the rest), and for as long as
// the job is stopped (Ctrl-Z), taking raw mode back when it goes on. When standard
// input is a file or a pipe it reads one byte, and at the end of the input it
// returns at once: a run never hangs for want of a keyboard.
#pragma once

#include "trace/keyboard.h"

namespace kospel {

class StdinKeyboard : public Keyboard {
public:
    void wait_for_key() override;
};

}  // namespace kospel
