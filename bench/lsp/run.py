#!/usr/bin/env python3
"""kospel-lsp as an editor feels it: after a change to a program of 2,000
lines, how long until its diagnostics are published (median, 90th
percentile and worst of many changes, for a program whose run ends and for
one that loops until its step budget is spent); and the server's resident
memory over 10,000 changes, which must stay flat.

The server runs pinned to one processor (taskset) where there is one to pin
to; every change waits for the diagnostics of its own version, and the
server must end with status 0 after shutdown and exit.

    bench/lsp/run.py BUILD_DIR [--changes N] [--memory-changes N]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

URI = "file:///bench.kos"


def program(lines, endless):
    """A program of that many lines: subroutines that draw, a main program
    that calls them in loops; endless, its last loop never ends."""
    out = []
    subroutines = 20
    body = (lines - 40) // subroutines - 2
    for s in range(subroutines):
        out.append(": SHAPE%d" % s)
        for i in range(body):
            # Lines short enough that 2,000 of them fit the language's
            # 31,999 characters once loaded.
            out.append("  FORWARD %d" % (5 + i % 7) if i % 2 == 0 else "  TURN %d" % (10 + s))
        out.append(";")
    out.append("ASSIGN K 0")
    out.append("{ K < 3 ?")
    for s in range(subroutines):
        out.append("  SHAPE%d" % s)
    out.append("  ADD K 1")
    out.append("}")
    if endless:
        out.append("{ 1 = 1 ? TURN 1 }")
    while len(out) < lines:
        out.append("[ a line of comment to reach the length ]")
    return "\n".join(out) + "\n"


class Server:
    def __init__(self, binary):
        command = [binary]
        if shutil.which("taskset") and os.cpu_count() and os.cpu_count() > 1:
            command = ["taskset", "-c", str(os.cpu_count() - 1)] + command
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pending = b""

    def send(self, message):
        body = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def receive(self):
        while b"\r\n\r\n" not in self.pending:
            self.pending += self.process.stdout.read1(65536)
        head, _, rest = self.pending.partition(b"\r\n\r\n")
        length = int(head.split(b":")[1])
        while len(rest) < length:
            rest += self.process.stdout.read1(65536)
        self.pending = rest[length:]
        return json.loads(rest[:length])

    def wait_for(self, test):
        while True:
            message = self.receive()
            if test(message):
                return message

    def diagnostics_of(self, version):
        return self.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                             and m["params"].get("version") == version)

    def rss_kb(self):
        pid = self.process.pid
        # Under taskset the server is the process taskset became (exec).
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return -1

    def stop(self):
        self.send({"jsonrpc": "2.0", "id": "bye", "method": "shutdown"})
        self.wait_for(lambda m: m.get("id") == "bye")
        self.send({"jsonrpc": "2.0", "method": "exit"})
        status = self.process.wait(timeout=10)
        if status != 0:
            sys.exit("kospel-lsp ended with status %d" % status)


def change(version, line, text_before, insert):
    # Typing at the start of a line: one edit of a few characters, or its undo.
    if insert:
        edit = {"range": {"start": {"line": line, "character": 0}, "end": {"line": line, "character": 0}},
                "text": "TURN 1 "}
    else:
        edit = {"range": {"start": {"line": line, "character": 0}, "end": {"line": line, "character": 7}},
                "text": ""}
    return {"jsonrpc": "2.0", "method": "textDocument/didChange",
            "params": {"textDocument": {"uri": URI, "version": version}, "contentChanges": [edit]}}


def session(binary, text, changes, memory_changes=0):
    server = Server(binary)
    server.send({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}})
    server.wait_for(lambda m: m.get("id") == 1)
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": URI, "languageId": "kospel", "version": 1, "text": text}}})
    first = server.diagnostics_of(1)
    version = 1
    times = []
    line = 30  # inside a subroutine's body
    for i in range(changes):
        version += 1
        message = change(version, line, text, insert=(i % 2 == 0))
        start = time.perf_counter()
        server.send(message)
        server.diagnostics_of(version)
        times.append(time.perf_counter() - start)
    memory = None
    if memory_changes:
        samples = []
        for i in range(memory_changes):
            version += 1
            server.send(change(version, line, text, insert=(i % 2 == 0)))
            server.diagnostics_of(version)
            if i in (500, memory_changes // 2, memory_changes - 1):
                samples.append((i + 1, server.rss_kb()))
        memory = samples
    server.stop()
    return first, times, memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--changes", type=int, default=200)
    parser.add_argument("--memory-changes", type=int, default=10000)
    args = parser.parse_args()
    binary = os.path.join(args.build, "kospel-lsp")
    print("kospel-lsp: from a change to its diagnostics, a program of 2,000 lines, %d changes each" % args.changes)
    print("%-34s %10s %10s %10s  %s" % ("program", "median ms", "p90 ms", "worst ms", "its diagnostics"))
    for name, endless in (("its run ends", False), ("it loops until the budget is spent", True)):
        text = program(2000, endless)
        assert text.count("\n") == 2000
        first, times, _ = session(binary, text, args.changes)
        times.sort()
        said = [d["message"] for d in first["params"]["diagnostics"]] or ["none"]
        print("%-34s %10.2f %10.2f %10.2f  %s" % (name, statistics.median(times) * 1000,
                                                  times[int(len(times) * 0.9)] * 1000, times[-1] * 1000,
                                                  "; ".join(said)))
    print()
    print("resident memory over %d changes (the program whose run ends)" % args.memory_changes)
    _, _, memory = session(binary, program(2000, False), 0, args.memory_changes)
    for count, kb in memory:
        print("  after %6d changes: %7.1f MB" % (count, kb / 1024))
    growth = memory[-1][1] - memory[0][1]
    print("  growth from change %d to change %d: %+.1f MB" % (memory[0][0], memory[-1][0], growth / 1024))


if __name__ == "__main__":
    main()
