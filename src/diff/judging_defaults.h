// What kospeldiff judges by when no option says otherwise, in one place for
// every check that is to say what kospeldiff says: the checker's command
// line starts from it, and so does the page's check of a lesson.
#pragma once

#include <cstdint>

#include "diff/verdict.h"

namespace kospel {

constexpr int DefaultTolerance = 1;
constexpr int64_t DefaultMaxGroup = 4;
constexpr double DefaultMaxUnmatched = 100;  // percent: only the groups decide
constexpr double DefaultTimeout = 10;        // seconds of processor time
constexpr uint16_t DefaultSeed = 1;

// Steps no exercise takes and every endless loop soon does: a fraction of a
// second of running.
constexpr uint64_t DefaultMaxSteps = 2000000;

// A generous guard of the clock behind the limit of processor time: a busy
// machine or a stopped job slows a run, but never fails it.
constexpr double wall_guard_for(double timeout) { return 5 * timeout + 5; }

// The judging of those defaults, no rules, traces not compared; commands is
// the command table, for the rules' names.
inline Judging default_judging(const CommandEntry* commands) {
    Judging judging{};
    judging.max_group = DefaultMaxGroup;
    judging.max_unmatched = DefaultMaxUnmatched;
    judging.trace = false;
    judging.timeout = DefaultTimeout;
    judging.wall_guard = wall_guard_for(DefaultTimeout);
    judging.max_steps = DefaultMaxSteps;
    judging.commands = commands;
    return judging;
}

}  // namespace kospel
