#!/usr/bin/env python3
"""Runs the same three pieces of work in kospel's programs and in the programs
a user would pick instead, UCBLogo and Python's turtle module, and on the
counting loop in Lua 5.4, a small interpreter of the kind kospel is; prints a
markdown table of times, peak memory and ratios. Each peer runs the work its
fastest ordinary way: UCBLogo with repeat (its while is a library procedure
written in Logo, many times slower), plain Python for the counting loop
(count_plain.py: no turtle module, no Tk start-up), the turtle module with
tracer(0) and one final update for drawing, and Lua with the same while loops
as ours, in local variables (count.lua; Lua has no turtle, so it runs only the
counting loop).

    bench/compare/run.py [--build DIR] [--runs N] [--work count,steps,circles]

The peers are Debian's ucblogo, python3-tk and lua5.4 (bench/install-peers.sh
installs them).

The work: a counting loop of 1,000,000 iterations with arithmetic (count),
100,000 line-and-turn steps drawn (steps), 10,000 circles drawn (circles);
each is written once for every program here (NAME.kos, NAME.lg, NAME.py), with
the same loops and the same operations. The peers draw into a window on an
Xvfb server that this script starts and stops; kospelpng draws into memory and
writes a PNG; kospeltr writes its trace to /dev/null, so it runs only the
counting loop, the one piece of work that draws nothing. Each time is the
median of N rounds in which every program runs once, in turn (a program slower
than ten seconds runs in the first round only), wall clock, process start to
exit; every run's exit status is checked; peak memory is the process's maximum
resident set.
"""

import argparse
import datetime
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SLOW_SECONDS = 10.0
# The turtle module as Debian's python3-tk gives it, not whatever python3 is
# first on the path.
PEER_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
TIMEOUT_SECONDS = 600
LUA = "lua5.4"

WORK = [
    ("count", "(a) counting loop, 1,000,000 iterations"),
    ("steps", "(b) 100,000 FORWARD/TURN steps drawn"),
    ("circles", "(c) 10,000 circles drawn"),
]


class Xvfb:
    """An X server of our own, on a display number it picks itself."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=10)


def press_keys_until_done(process, title, env):
    """kospel waits for a key when its picture is done: a key is pressed in
    its window from the moment the window shows until the process ends, and
    one pressed early is kept for the end."""
    while process.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=env,
                               capture_output=True, text=True)
        if found.returncode == 0 and found.stdout.strip():
            subprocess.run(["xdotool", "key", "space"], env=env, capture_output=True)
        time.sleep(0.02)


def run_once(command, folder, env, window_title):
    """Wall-clock seconds and peak resident KiB of one run; fails loudly."""
    rss_file = os.path.join(folder, "rss.txt")
    timed = ["/usr/bin/time", "-f", "%M", "-o", rss_file] + command
    with open(os.devnull, "wb") as out, open(os.path.join(folder, "stderr.txt"), "wb") as err:
        start = time.perf_counter()
        process = subprocess.Popen(timed, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        presser = None
        if window_title is not None:
            presser = threading.Thread(target=press_keys_until_done, args=(process, window_title, env))
            presser.start()
        # A blocking wait, since a wait with a time-out polls and would round
        # every time up to its polling step; a timer ends a run that hangs.
        limit = threading.Timer(TIMEOUT_SECONDS, process.kill)
        limit.start()
        try:
            process.wait()
            elapsed = time.perf_counter() - start
        finally:
            limit.cancel()
            if process.poll() is None:
                process.kill()
            if presser is not None:
                presser.join()
    if process.returncode != 0:
        message = open(os.path.join(folder, "stderr.txt"), "rb").read().decode("latin-1")[-500:]
        raise RuntimeError(f"{' '.join(command)} ended with status {process.returncode}: {message}")
    return elapsed, int(open(rss_file).read().split()[-1])


def result_of(program, work, folder):
    """The work's result as the program gave it, or None."""
    path = os.path.join(folder, "result.txt")
    if os.path.exists(path):
        return open(path).read().strip()
    if program.traces:
        # The counting loop keeps its result in S; the trace shows it.
        # Timed runs write to /dev/null, so this run is not timed.
        done = subprocess.run(program.command(work, folder), cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
        tail = done.stdout[-2000:].decode("latin-1")
        if "'S' giving " in tail:
            return tail.rsplit("'S' giving ", 1)[1].split()[0]
    return None


def measure_interleaved(progs, work, runs):
    """Each program's median seconds, peak KiB and result on the work, from
    rounds in which every program runs once in turn."""
    times = {p.name: [] for p in progs}
    peaks = {p.name: 0 for p in progs}
    results = {}
    folders = {p.name: tempfile.mkdtemp(prefix="kospel-compare-") for p in progs}
    try:
        for round_index in range(runs):
            for program in progs:
                name = program.name
                if round_index > 0 and times[name][0] > SLOW_SECONDS:
                    continue
                print(f"{work}: {name}, round {round_index + 1} ...", file=sys.stderr, flush=True)
                title = work + ".kos" if program.window else None
                elapsed, rss = run_once(program.command(work, folders[name]), folders[name], program.env, title)
                times[name].append(elapsed)
                peaks[name] = max(peaks[name], rss)
        for program in progs:
            result = result_of(program, work, folders[program.name])
            if result is not None:
                results[program.name] = result
    finally:
        for folder in folders.values():
            shutil.rmtree(folder, ignore_errors=True)
    cells = {name: (statistics.median(values), peaks[name], len(values)) for name, values in times.items()}
    return cells, results


class Program:
    def __init__(self, name, command, env, ours=False, window=False, works=None, traces=False):
        self.name = name
        self.make = command      # (source path, folder) -> argument vector
        self.env = env
        self.ours = ours
        self.window = window     # a kospel window that waits for a key at the end
        self.works = works       # the pieces of work it runs; None: all
        self.traces = traces     # writes a trace that shows the work's result

    def runs(self, work):
        return self.works is None or work in self.works

    def command(self, work, folder):
        suffix = ".kos" if self.ours else {"UCBLogo": ".lg", "Lua": ".lua"}.get(self.name, ".py")
        # Arithmetic in plain Python; drawing in its turtle module.
        if self.name == "Python" and work == "count":
            work = "count_plain"
        return self.make(os.path.join(HERE, work + suffix), folder)


TIMER_FOLDER = tempfile.mkdtemp(prefix="kospel-timer-")


def window_timer():
    """bench/draw/window_timer.c built, or None without a C compiler and Xlib."""
    timer = os.path.join(TIMER_FOLDER, "window_timer")
    if not os.path.exists(timer):
        source = os.path.join(os.path.dirname(HERE), "draw", "window_timer.c")
        done = subprocess.run(["cc", "-O2", "-o", timer, source, "-lX11"], capture_output=True)
        if done.returncode != 0:
            return None
    return timer


def programs(build, display):
    x_env = dict(os.environ, DISPLAY=display)
    found = []
    png = os.path.join(build, "kospelpng")
    if os.path.exists(png):
        found.append(Program("kospelpng", lambda src, d: [png, src, os.path.join(d, "out.png")], os.environ, ours=True))
    window = os.path.join(build, "kospel")
    timer = window_timer()
    if os.path.exists(window) and (timer or shutil.which("xdotool")):
        # Drawing shown in a window, which the dummy audio driver keeps quiet.
        # The window timer sends the final key the moment the window is
        # mapped; without it, a script presses keys every 20 ms.
        env = dict(x_env, SDL_AUDIODRIVER="dummy")
        if timer:
            found.append(Program("kospel (window)", lambda src, d: [timer, window, src], env, ours=True))
        else:
            found.append(Program("kospel (window)", lambda src, d: [window, src], env, ours=True, window=True))
    tracer = os.path.join(build, "kospeltr")
    if os.path.exists(tracer):
        # The trace draws nothing, so it runs only the work that draws nothing.
        found.append(Program("kospeltr", lambda src, d: [tracer, src], os.environ, ours=True, works=("count",),
                             traces=True))
    found.append(Program("UCBLogo", lambda src, d: ["ucblogo", src], x_env))
    found.append(Program("Python", lambda src, d: [PEER_PYTHON, src], x_env))
    found.append(Program("Lua", lambda src, d: [LUA, src], os.environ, works=("count",)))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"), help="folder holding kospeltr and kospelpng")
    parser.add_argument("--runs", type=int, default=5, help="interleaved rounds, the median counted")
    parser.add_argument("--work", default=",".join(w for w, _ in WORK), help="pieces of work to run, comma-separated")
    options = parser.parse_args()
    chosen = options.work.split(",")
    for tool in ("Xvfb", "ucblogo", LUA):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: bench/install-peers.sh installs the peers")

    rows = []
    with Xvfb() as x:
        progs = programs(os.path.abspath(options.build), x.display)
        ours_names = [p.name for p in progs if p.ours]
        if not ours_names:
            sys.exit(f"no kospeltr or kospelpng in {options.build}: build first")
        for work, title in WORK:
            if work not in chosen:
                continue
            running = [p for p in progs if p.runs(work)]
            cells, results = measure_interleaved(running, work, options.runs)
            if len(set(results.values())) > 1:
                sys.exit(f"{work}: the programs disagree on the result: {results}")
            rows.append((title, cells))

    names = [p.name for p in progs]
    print(f"Measured {datetime.date.today().isoformat()} on {os.cpu_count()} cores "
          f"({platform_name()}); median of {options.runs} interleaved runs (one when slower than "
          f"{SLOW_SECONDS:.0f} s), wall clock, every exit status checked; peak resident memory of the "
          f"program's process. {peer_versions()}. UCBLogo loops with repeat; Python is plain Python on "
          f"the counting loop and its turtle module with tracer(0) on the drawing; Lua runs the same while loops "
          f"as ours, in local variables, and draws nothing.")
    print()
    peers = ("UCBLogo", "Python", "Lua")
    header = ["work"] + names + [f"{peer} / ours" for peer in peers]
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for title, cells in rows:
        line = [title]
        for name in names:
            if name in cells:
                seconds, peak, runs = cells[name]
                once = "" if runs == options.runs else f" ({runs} run)"
                line.append(f"{seconds:.3f} s{once}, {peak / 1024:.1f} MiB")
            else:
                line.append("n/a")
        ours = min(cells[n][0] for n in ours_names if n in cells)
        for peer in peers:
            line.append(f"{cells[peer][0] / ours:.1f}x" if peer in cells else "n/a")
        print("| " + " | ".join(line) + " |")
    print()
    print("Ours is the faster of our programs on that row; a ratio above 1 means the peer is slower.")


def peer_versions():
    found = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "ucblogo"], capture_output=True, text=True)
    logo = found.stdout.strip() if found.returncode == 0 else "unknown"
    found = subprocess.run([PEER_PYTHON, "-c", "import sys, tkinter; print(sys.version.split()[0], tkinter.TkVersion)"],
                           capture_output=True, text=True)
    python, tk = (found.stdout.split() + ["unknown", "unknown"])[:2]
    found = subprocess.run([LUA, "-v"], capture_output=True, text=True)
    lua = found.stdout.split()[1] if found.returncode == 0 and len(found.stdout.split()) > 1 else "unknown"
    return f"UCBLogo {logo}, Python {python} with Tk {tk}, Lua {lua}"


def platform_name():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


if __name__ == "__main__":
    try:
        main()
    finally:
        shutil.rmtree(TIMER_FOLDER, ignore_errors=True)
