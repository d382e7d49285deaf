#!/usr/bin/env python3
"""Golden request/response pairs for kospel-lsp: one runner, a case a file.

A case (golden/*.json) holds a program's text, the messages a client sends
and every message the server must send back, in order:

    {"about": "what the case shows",
     "text": "the program, opened as file:///case.kos, version 1",
     "initialize": true,            (default: initialize and open first)
     "send": [message or "raw bytes with their own header", ...],
     "expect": [message, ...]}

The runner starts the server, sends `initialize` and opens the text (unless
"initialize" is false), then the case's messages, then `shutdown` and
`exit`, and compares what came back (the answers to its own initialize and
shutdown aside) with "expect", message by message; the server must end with
status 0 (1 when the case never initializes, as the protocol says).

    run_golden.py --bin-dir BUILD [--update] [CASE...]
"""

import argparse
import glob
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
URI = "file:///case.kos"
INITIALIZE_ID = "initialize"
SHUTDOWN_ID = "shutdown"


def frame(message):
    if isinstance(message, str):
        return message.encode()
    body = json.dumps(message, ensure_ascii=False).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def read_frames(data):
    messages = []
    while data:
        head, _, rest = data.partition(b"\r\n\r\n")
        length = int(head.split(b":")[1])
        messages.append(json.loads(rest[:length]))
        data = rest[length:]
    return messages


def run_case(binary, case):
    initialize = case.get("initialize", True)
    sent = []
    if initialize:
        sent += [{"jsonrpc": "2.0", "id": INITIALIZE_ID, "method": "initialize", "params": {"capabilities": {}}},
                 {"jsonrpc": "2.0", "method": "initialized", "params": {}},
                 {"jsonrpc": "2.0", "method": "textDocument/didOpen",
                  "params": {"textDocument": {"uri": URI, "languageId": "kospel", "version": 1,
                                              "text": case["text"]}}}]
    sent += case["send"]
    sent += [{"jsonrpc": "2.0", "id": SHUTDOWN_ID, "method": "shutdown"}, {"jsonrpc": "2.0", "method": "exit"}]
    done = subprocess.run([binary], input=b"".join(frame(m) for m in sent), capture_output=True, timeout=30)
    got = [m for m in read_frames(done.stdout) if m.get("id") not in (INITIALIZE_ID, SHUTDOWN_ID)]
    return done.returncode, got


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--update", action="store_true", help="write what the server says as the expectation")
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    binary = os.path.join(args.bin_dir, "kospel-lsp")
    cases = args.cases or sorted(glob.glob(os.path.join(HERE, "golden", "*.json")))
    failed = 0
    for path in cases:
        with open(path, encoding="utf-8") as f:
            case = json.load(f)
        status, got = run_case(binary, case)
        want_status = 0 if case.get("initialize", True) else 1
        name = os.path.basename(path)
        if args.update:
            case["expect"] = got
            with open(path, "w", encoding="utf-8") as f:
                json.dump(case, f, indent=1, ensure_ascii=False)
                f.write("\n")
        problems = []
        if status != want_status:
            problems.append("exit status %d, not %d" % (status, want_status))
        expect = case["expect"]
        for i in range(max(len(expect), len(got))):
            want = expect[i] if i < len(expect) else None
            have = got[i] if i < len(got) else None
            if want != have:
                problems.append("message %d:\n  expected %s\n  got      %s" %
                                (i, json.dumps(want, ensure_ascii=False), json.dumps(have, ensure_ascii=False)))
        if problems:
            failed += 1
            print("FAIL %s (%s)" % (name, case.get("about", "")))
            for problem in problems:
                print("  " + problem)
        else:
            print("ok   %s" % name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
