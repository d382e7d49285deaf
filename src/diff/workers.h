// Checks in worker processes, one process a program, several at once: a
// fault or an endless loop in one program cannot touch another, and none can
// hold up the checker. Each worker is a fork of the checker that fills in one
// Verdict and sends it back whole through a pipe.
#pragma once

#include <functional>

#include "diff/verdict.h"

namespace kospel {

struct WorkerSettings {
    int jobs;        // workers at a time, at least 1
    double timeout;  // seconds a worker may take before it is killed
};

// Runs check(index, verdict) in a worker of its own for every index below
// count, and calls done(index, verdict) in this process as each one ends,
// in the order they end. The verdict done sees has reported false when the
// worker sent no whole record (it crashed: signal says how, or it timed out:
// timed_out), and its seconds filled in. The workers inherit everything this
// process holds, so what they compare with is simply there.
void run_workers(int count, const WorkerSettings& settings, const std::function<void(int, Verdict&)>& check,
                 const std::function<void(int, const Verdict&)>& done);

}  // namespace kospel
