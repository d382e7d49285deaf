// The keyboard of the terminal behind standard input. On a terminal it reads
// one key in raw mode without echo and puts the terminal back afterwards, also
// when Ctrl-C or a termination signal arrives during the wait. When standard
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
