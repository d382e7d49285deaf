// What the trace output needs to answer WAIT: a keyboard that waits for one
// key without echo, taking a key already typed at once.
#pragma once

namespace kospel {

class Keyboard {
public:
    virtual ~Keyboard() = default;

    // Returns after one key; the key itself is not needed by anyone.
    virtual void wait_for_key() = 0;
};

}  // namespace kospel
