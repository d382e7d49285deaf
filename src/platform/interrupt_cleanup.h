// A picture's unfinished temporary file removed when the process is ended
// from outside: SIGINT (Ctrl-C), SIGTERM and SIGHUP (the terminal gone)
// first remove it, then end the process as they would have, so that its
// parent sees the signal in the exit status. A signal that was ignored when
// the program started (SIGINT for a job in the background) stays ignored.
#pragma once

#include "draw/atomic_file.h"

namespace kospel {

// The watch to give an AtomicFile. The handlers are set on its first file;
// a few watches can be held at once, each of one file at a time.
class RemovedOnInterrupt : public TemporaryFileWatch {
public:
    RemovedOnInterrupt() = default;
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;
    ~RemovedOnInterrupt() { gone(); }

    void made(const char* name) override;
    void gone() override;

private:
    int slot_ = -1;  // where the handler finds the name, or -1
};

}  // namespace kospel
