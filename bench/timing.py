"""Timing for the benchmarks: runs commands interleaved, one round after
another, checks every run's exit status and gives each command's median
wall-clock time. Interleaving spreads the machine's changing load over all
the commands alike, and the median ignores the odd slow run."""

import statistics
import subprocess
import sys
import time


def run_once(command, stdin=None, stdout=subprocess.DEVNULL, env=None):
    """One run's wall-clock seconds; stops the benchmark on a failed run."""
    start = time.perf_counter()
    done = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, env=env, check=False)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{command[0]} ended with status {done.returncode}: {done.stderr.decode(errors='replace')}")
    return elapsed


def interleaved_medians(commands, rounds, warm_up=1):
    """Median seconds of each named command over rounds interleaved runs.
    commands maps a name to an argument list."""
    times = {name: [] for name in commands}
    for round_index in range(warm_up + rounds):
        for name, command in commands.items():
            elapsed = run_once(command)
            if round_index >= warm_up:
                times[name].append(elapsed)
    return {name: statistics.median(values) for name, values in times.items()}
