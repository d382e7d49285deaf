"""Texts and calls that could break an embedding: bytes that are not UTF-8,
NUL bytes, a text far beyond the interpreter's room, runs in threads at
once. Each is a result or a clear exception, the same as the programs'."""

import threading
import time

import pytest

import kospel

TEXTS = {
    "not UTF-8": b"FG 3 \xff\xfe CIRCLE 10",
    "NUL bytes": b"CIRCLE 3 \x00 FG 2",
    "NUL in a name": b"ASSIGN A\x00B 1 FORWARD A\x00B",
    "a lone continuation byte": b"\x80",
    "a comment of NULs": b"[ " + b"\x00" * 5000 + b" ] FG 1",
    "100 MB of spaces then a command": b" " * (100 << 20) + b"FG 1",
    "100 MB of one token": b"F" * (100 << 20),
}


@pytest.mark.parametrize("text", TEXTS.values(), ids=TEXTS.keys())
def test_any_bytes_give_kospeltrs_ending(programs, text):
    result = kospel.run(text)
    stdout, stderr, status = programs.trace(text)
    assert (result.status, result.trace) == (status, stdout)
    if status:
        # The message quotes the bytes; those that are not UTF-8 stand as U+FFFD.
        assert stderr.decode("utf-8", "replace") == "\n" + result.message


def test_a_100_mb_string_is_a_result():
    result = kospel.run("FG 1 " + "FORWARD 1 " * (10 << 20))
    assert result.status == 1 and result.message
    assert kospel.check("[ " + "x" * (100 << 20) + " ] FG 1").ok


def test_a_str_that_cannot_be_utf8_is_a_clear_exception():
    with pytest.raises(UnicodeEncodeError):
        kospel.run("FG 1 \udcff")


def run_in_threads(texts):
    results = [None] * len(texts)

    def work(i):
        results[i] = kospel.run(texts[i], seed=i)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(texts))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return results


def test_runs_in_threads_at_once_share_nothing():
    # Each draws its own random walk: any state shared between runs would
    # mix their traces or screens.
    texts = [f"ASSIGN I 0 ASSIGN R 0 FG {i} {{ I < 3000 ? RAND R 360 TURN R FORWARD 3 ADD I 1 }}"
             for i in range(8)]
    at_once = run_in_threads(texts)
    for i, result in enumerate(at_once):
        alone = kospel.run(texts[i], seed=i)
        assert result.trace == alone.trace
        assert result.png() == alone.png()


def test_a_run_lets_other_threads_go_on():
    # A long run holds Python's lock only between its slices, never while it
    # runs: the main thread keeps counting all the while.
    done = threading.Event()

    def long_run():
        kospel.run("ASSIGN I 0 { I < 1 ? TURN 1 }", max_steps=30_000_000)
        done.set()

    thread = threading.Thread(target=long_run)
    thread.start()
    counted = 0
    while not done.is_set():
        counted += 1
        time.sleep(0)
    thread.join()
    assert counted > 100


def test_events_read_in_threads_at_once_share_nothing():
    text = "ASSIGN I 0 ASSIGN R 0 { I < 500 ? RAND R 90 CIRCLE R ADD I 1 }"
    found = [None] * 4

    def work(i):
        found[i] = [e.radius for e in kospel.events(text, seed=7) if e.kind == "Circle"]

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert found[0] == found[1] == found[2] == found[3] and len(found[0]) == 500
