#!/usr/bin/env python3
"""kospel-lsp with documents far beyond what the language loads: a 10 MB
program is opened, changed, hovered, outlined, coloured and (not) formatted,
and its diagnostic is the language's "Too much source code"; a document
above the server's limit is refused (no diagnostics, requests on it answered
as for a document not open) and the server goes on with a small one; its
resident memory after all this stays within a bound that nothing but a leak
or a copy kept per change would pass.

    large_documents.py --bin-dir BUILD
"""

import argparse
import json
import os
import subprocess
import sys

BIG = "FORWARD 10 TURN 1\n" * (10 * 1024 * 1024 // 18)
HUGE = "X" * (40 * 1024 * 1024)


def frame(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Session:
    def __init__(self, binary):
        self.process = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pending = b""

    def send(self, message):
        self.process.stdin.write(frame(message))
        self.process.stdin.flush()

    def receive(self):
        while b"\r\n\r\n" not in self.pending:
            chunk = self.process.stdout.read1(1 << 20)
            if not chunk:
                raise EOFError("the server ended")
            self.pending += chunk
        head, _, rest = self.pending.partition(b"\r\n\r\n")
        length = int(head.split(b":")[1])
        while len(rest) < length:
            rest += self.process.stdout.read1(1 << 20)
        self.pending = rest[length:]
        return json.loads(rest[:length])

    def request(self, id_, method, params):
        self.send({"jsonrpc": "2.0", "id": id_, "method": method, "params": params})
        while True:
            message = self.receive()
            if message.get("id") == id_:
                return message

    def diagnostics(self):
        while True:
            message = self.receive()
            if message.get("method") == "textDocument/publishDiagnostics":
                return message["params"]

    def rss_mb(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
        return -1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    args = parser.parse_args()
    session = Session(os.path.join(args.bin_dir, "kospel-lsp"))
    failures = []

    def check(passed, what, detail=""):
        print(("ok   " if passed else "FAIL ") + what + ("" if passed else ": %s" % str(detail)[:300]))
        if not passed:
            failures.append(what)

    session.request(1, "initialize", {"capabilities": {}})
    doc = {"uri": "file:///big.kos"}
    session.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                  "params": {"textDocument": dict(doc, languageId="kospel", version=1, text=BIG)}})
    said = session.diagnostics()["diagnostics"]
    check([d["message"] for d in said] == ["Too much source code"], "a 10 MB program: the language's own message", said)
    session.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                  "params": {"textDocument": dict(doc, version=2), "contentChanges": [
                      {"range": {"start": {"line": 500000, "character": 0}, "end": {"line": 500000, "character": 0}},
                       "text": "PENUP "}]}})
    said = session.diagnostics()
    check(said["version"] == 2 and len(said["diagnostics"]) == 1, "a change deep in it is taken", said)
    hover = session.request(2, "textDocument/hover", {"textDocument": doc, "position": {"line": 500000, "character": 1}})
    check("PENUP" in json.dumps(hover.get("result")), "a hover deep in it", hover)
    symbols = session.request(3, "textDocument/documentSymbol", {"textDocument": doc})
    check(symbols.get("result") and symbols["result"][0]["name"] == "main program", "its outline", symbols)
    tokens = session.request(4, "textDocument/semanticTokens/full", {"textDocument": doc})
    # Four tokens a line, and the PENUP typed in: five numbers each.
    check(len(tokens["result"]["data"]) == 5 * (4 * BIG.count("\n") + 1),
          "a semantic token for each of its tokens", len(tokens["result"]["data"]))
    formatting = session.request(5, "textDocument/formatting", {"textDocument": doc, "options": {}})
    check(formatting.get("result") == [], "no layout for a text the language would not load", formatting)

    session.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                  "params": {"textDocument": {"uri": "file:///huge.kos", "languageId": "kospel", "version": 1,
                                              "text": HUGE}}})
    said = session.diagnostics()
    check(said["uri"] == "file:///huge.kos" and said["diagnostics"] == [], "a 40 MB document is refused", said)
    refused = session.request(6, "textDocument/hover",
                              {"textDocument": {"uri": "file:///huge.kos"}, "position": {"line": 0, "character": 0}})
    check(refused.get("error", {}).get("code") == -32602, "requests on it are answered as for no open document", refused)
    session.send({"jsonrpc": "2.0", "method": "textDocument/didClose", "params": {"textDocument": doc}})
    session.diagnostics()
    session.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                  "params": {"textDocument": {"uri": "file:///small.kos", "languageId": "kospel", "version": 1,
                                              "text": "FORWAD 1\n"}}})
    said = session.diagnostics()
    check([d["message"] for d in said["diagnostics"]] == ["Command 'FORWAD' not found"], "and then a small one", said)
    # The documents are closed or refused: what stays is the server itself
    # and the allocator's pages, far below one copy of the big document.
    rss = session.rss_mb()
    check(0 < rss < 200, "resident memory after all this: %.0f MB" % rss, rss)
    session.request(7, "shutdown", None)
    session.send({"jsonrpc": "2.0", "method": "exit"})
    status = session.process.wait(timeout=30)
    check(status == 0, "the server ends with status 0", status)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
