// Checks in worker processes, one process a program, several at once: a
// fault or an endless loop in one program cannot touch another, and none can
// hold up the checker. Each worker is a fork of the checker that fills in one
// Verdict and sends it back whole through a pipe.
#pragma once

#include <functional>
#include <string>

#include "diff/verdict.h"

namespace kospel {

struct WorkerSettings {
    int jobs;           // workers at a time, at least 1
    double wall_guard;  // seconds of the clock a worker may take before it is killed
};

// Runs check(index, verdict) in a worker of its own for every index below
// count, and calls done(index, verdict) in this process as each one ends,
// in the order they end. The verdict done sees has reported false when the
// worker sent no whole record (it crashed: signal says how, or it was killed
// by the guard: timed_out), and its seconds filled in. The workers inherit
// everything this process holds, so what they compare with is simply there.
//
// A worker that cannot be started for want of the machine's resources (open
// files, processes, memory) is started again once another has ended, or
// after a pause when none runs; when it still cannot be, or when done
// returns false, the workers still running are killed and run_workers
// returns false, with the system's reason in *failure for the first case.
bool run_workers(int count, const WorkerSettings& settings, const std::function<void(int, Verdict&)>& check,
                 const std::function<bool(int, const Verdict&)>& done, std::string* failure);

}  // namespace kospel
