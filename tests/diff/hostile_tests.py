"""kospeldiff under attack: output paths that name the programs themselves,
answers of one name in two folders, results written where they cannot go,
names that would control a terminal, program files without end, a machine
short of descriptors, a busy or stopped machine, folders a teacher cannot
read. Each test fails on the faults these once had."""

import errno
import fcntl
import os
import pty
import resource
import select
import shutil
import signal
import stat
import subprocess
import tempfile
import time

from diff_helpers import PROGRAMS, RUN_LIMIT, Failure, json_lines, kospeldiff, read_rgb_png

SQUARE = os.path.join(PROGRAMS, "square.kos")
RED = os.path.join(PROGRAMS, "square_red.kos")


def copy(folder, name, source=SQUARE):
    path = os.path.join(folder, name)
    shutil.copyfile(source, path)
    return path


def test_diff_never_writes_over_a_program(bin_dir):
    """--diff refuses a program's own file, however it is reached: the image
    name forgotten (a .kos file), a learner's program, a symbolic link, a hard
    link, a path through /proc; so does --csv; nothing is checked and every
    program stays as it was."""
    with tempfile.TemporaryDirectory() as folder:
        reference = copy(folder, "r2.kos")
        answer = copy(folder, "s2.kos", RED)
        other = copy(folder, "sh2.kos", RED)
        os.symlink(reference, os.path.join(folder, "link.png"))
        os.link(answer, os.path.join(folder, "hard.png"))
        cases = [
            (["--diff", "r2.kos", "s2.kos", "sh2.kos"], "r2.kos"),
            (["--diff", "s2.kos", "r2.kos", "s2.kos"], "s2.kos"),
            (["--diff", "link.png", "r2.kos", "s2.kos"], "r2.kos"),
            (["--diff", "hard.png", "r2.kos", "s2.kos"], "s2.kos"),
            (["--diff", f"/proc/self/cwd/{os.path.basename(folder)}/r2.kos", "r2.kos", "s2.kos"], "r2.kos"),
            (["--csv", "sh2.kos", "r2.kos", "s2.kos", "sh2.kos"], "sh2.kos"),
        ]
        before = {name: open(os.path.join(folder, name), "rb").read() for name in ["r2.kos", "s2.kos", "sh2.kos"]}
        for args, victim in cases:
            cwd = os.path.dirname(folder) if args[1].startswith("/proc") else folder
            if cwd != folder:
                args = args[:2] + [os.path.join(folder, a) for a in args[2:]]
            status, out, err, _ = kospeldiff(bin_dir, args, cwd=cwd)
            if status != 2 or out or "kospeldiff: will not write" not in err or victim not in err:
                raise Failure(f"{args}: exit status {status}, {out!r}, {err!r}")
            for name, text in before.items():
                if open(os.path.join(folder, name), "rb").read() != text:
                    raise Failure(f"{args} changed {name}")
        # A picture that exists is replaced whole, by a new file: a reader
        # holding the old one never sees half a picture.
        image = os.path.join(folder, "d.png")
        with open(image, "wb") as f:
            f.write(b"an earlier picture")
        inode = os.stat(image).st_ino
        status, _, err, _ = kospeldiff(bin_dir, ["--diff", image, reference, answer], cwd=folder)
        if status != 1 or err or os.stat(image).st_ino == inode or read_rgb_png(image)[:2] != (640, 504):
            raise Failure(f"the picture was not replaced whole: {status}, {err!r}")
        if [n for n in os.listdir(folder) if n.startswith(".")]:
            raise Failure(f"a temporary file was left: {os.listdir(folder)}")


def test_a_full_disk_leaves_earlier_files_whole(bin_dir):
    """On a full disk a picture or a CSV file that cannot be written whole is
    told (exit status 2), and the file written before stays as it was. Needs
    a small file system of its own, which root can mount."""
    with tempfile.TemporaryDirectory() as folder:
        disk = os.path.join(folder, "disk")
        os.mkdir(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk], capture_output=True)
        if mounted.returncode != 0:
            print("skipped the full disk: no small file system could be mounted")
            return
        try:
            image = os.path.join(disk, "d.png")
            table = os.path.join(disk, "marks.csv")
            status, _, err, _ = kospeldiff(bin_dir, ["--diff", image, "--csv", table, SQUARE, RED])
            if status != 1 or err:
                raise Failure(f"the first picture: exit status {status}, {err!r}")
            before = {path: open(path, "rb").read() for path in [image, table]}
            filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(filler, b"x" * 512) > 0:
                    pass
            except OSError:
                pass
            os.close(filler)
            status, out, err, _ = kospeldiff(bin_dir, ["--diff", image, "--csv", table, SQUARE,
                                                       os.path.join(PROGRAMS, "square_three_sides.kos")])
            if status != 2 or "No space left on device" not in err:
                raise Failure(f"on a full disk: exit status {status}, {err!r}")
            for path, text in before.items():
                if open(path, "rb").read() != text:
                    raise Failure(f"{path} was changed on a full disk")
            if [n for n in os.listdir(disk) if n.startswith(".")]:
                raise Failure(f"a temporary file was left: {os.listdir(disk)}")
        finally:
            subprocess.run(["umount", disk], capture_output=True)


def test_answers_of_one_name_get_pictures_of_their_own(bin_dir):
    """Two answers named alike, in two folders, get two pictures named by
    their folders: never two writers on one file."""
    with tempfile.TemporaryDirectory() as folder:
        for learner in ["c1", "c2"]:
            os.mkdir(os.path.join(folder, learner))
            copy(folder, f"{learner}/answer.kos", RED)
        for _ in range(5):
            status, out, err, _ = kospeldiff(bin_dir, ["--diff", "d.png", SQUARE, "c1/answer.kos", "c2/answer.kos"],
                                             cwd=folder)
            if status != 1 or err:
                raise Failure(f"exit status {status}, {err!r}")
            for name in ["d-c1-answer.png", "d-c2-answer.png"]:
                if read_rgb_png(os.path.join(folder, name))[:2] != (640, 504):
                    raise Failure(f"{name} is not a whole picture")
        # The same folder of learners' subfolders given as a class.
        os.mkdir(os.path.join(folder, "report"))
        status, out, err, _ = kospeldiff(bin_dir, ["--diff", "report/d.png", SQUARE, "."], cwd=folder)
        names = sorted(n for n in os.listdir(os.path.join(folder, "report")))
        if names != ["d-c1-answer.png", "d-c2-answer.png"]:
            raise Failure(f"a class's pictures: {names}")


def many_answers(folder, count):
    for i in range(count):
        copy(folder, f"a{i:04}.kos")


def test_results_are_checked_as_written(bin_dir):
    """Results that cannot be written whole end the check with a message and
    exit status 2: a full disk, a closed pipe with SIGPIPE ignored; a
    non-blocking pipe read slowly gets every line, each whole."""
    with tempfile.TemporaryDirectory() as folder:
        many_answers(folder, 200)
        with open("/dev/full", "w") as full:
            done = subprocess.run([os.path.join(bin_dir, "kospeldiff"), "--json", SQUARE, folder], stdout=full,
                                  stderr=subprocess.PIPE, timeout=RUN_LIMIT)
        if done.returncode != 2 or b"cannot write the results: No space left on device" not in done.stderr:
            raise Failure(f"to /dev/full: exit status {done.returncode}, {done.stderr!r}")
        # SIGPIPE ignored: the write fails with EPIPE, which is told.
        process = subprocess.Popen([os.path.join(bin_dir, "kospeldiff"), "--json", SQUARE, folder],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        process.stdout.read(10)
        process.stdout.close()
        err = process.stderr.read()
        process.wait(timeout=RUN_LIMIT)
        if process.returncode != 2 or b"cannot write the results: Broken pipe" not in err:
            raise Failure(f"into a closed pipe: exit status {process.returncode}, {err!r}")
        # A non-blocking pipe, read a little at a time.
        read_end, write_end = os.pipe()
        fcntl.fcntl(write_end, fcntl.F_SETFL, fcntl.fcntl(write_end, fcntl.F_GETFL) | os.O_NONBLOCK)
        process = subprocess.Popen([os.path.join(bin_dir, "kospeldiff"), "--json", SQUARE, folder],
                                   stdout=write_end, stderr=subprocess.PIPE)
        os.close(write_end)
        received = b""
        while True:
            time.sleep(0.001)
            chunk = os.read(read_end, 512)
            if not chunk:
                break
            received += chunk
        os.close(read_end)
        process.wait(timeout=RUN_LIMIT)
        records = json_lines(received.decode())
        if process.returncode != 0 or len(records) != 200:
            raise Failure(f"through a non-blocking pipe: {len(records)} records, exit {process.returncode}")


def test_control_bytes_are_shown_visibly_on_a_terminal(bin_dir):
    """Names that would control a terminal reach it visibly: an escape that
    hides text, a line break that would make two lines of one; to a pipe
    too, where a script reads the lines, and JSON escapes them."""
    with tempfile.TemporaryDirectory() as folder:
        hiding = "z.kos: pass\x1b[8m.kos"
        broken = "two\nlines.kos"
        copy(folder, hiding, RED)
        copy(folder, broken, RED)
        # A token that would reset the terminal, quoted by an error message.
        with open(os.path.join(folder, "reset.kos"), "wb") as f:
            f.write(b"FORWARD X\x1bc\n")
        leader, follower = pty.openpty()
        process = subprocess.Popen([os.path.join(bin_dir, "kospeldiff"), SQUARE, hiding, broken, "reset.kos"],
                                   cwd=folder,
                                   stdout=follower, stderr=follower)
        os.close(follower)
        shown = b""
        while True:
            ready, _, _ = select.select([leader], [], [], RUN_LIMIT)
            if not ready:
                break
            try:
                chunk = os.read(leader, 4096)
            except OSError as error:
                if error.errno != errno.EIO:
                    raise
                break
            if not chunk:
                break
            shown += chunk
        os.close(leader)
        process.wait(timeout=RUN_LIMIT)
        if (b"\x1b" in shown or b"z.kos: pass^[[8m.kos: fail" not in shown or b"two^Jlines.kos: fail" not in shown
                or b"Variable 'X^[c' not found" not in shown):
            raise Failure(f"on a terminal: {shown!r}")
        status, out, _, _ = kospeldiff(bin_dir, [SQUARE, hiding], cwd=folder)
        if not out.startswith("z.kos: pass^[[8m.kos: fail") or "\x1b" in out:
            raise Failure(f"to a pipe the name is not shown visibly: {out!r}")
        status, out, _, _ = kospeldiff(bin_dir, ["--json", SQUARE, hiding], cwd=folder)
        if json_lines(out)[0]["file"] != hiding:
            raise Failure(f"JSON does not give the name as it is: {out!r}")


def test_program_files_are_read_no_further_than_the_language_allows(bin_dir):
    """A file without end (a huge sparse file) is read no further than the
    interpreter would read it: the run stops with the language's own message
    at once, in little memory. A file of comments beyond 16 MB is refused as
    too long; /dev/zero and a named pipe as no regular files."""
    with tempfile.TemporaryDirectory() as folder:
        sparse = os.path.join(folder, "sparse.kos")
        with open(sparse, "wb") as f:
            f.truncate(20 << 30)
        os.symlink("/dev/zero", os.path.join(folder, "zero.kos"))
        comment = os.path.join(folder, "comment.kos")
        with open(comment, "wb") as f:
            f.write(b"[" + b" " * (17 << 20) + b"] FG 14")
        # A named pipe nobody writes to would hold its reader for ever; it
        # and the device are no regular files, and are refused once open.
        os.mkfifo(os.path.join(folder, "pipe.kos"))
        status, out, err, seconds = kospeldiff(bin_dir, ["--json", SQUARE, "sparse.kos", "zero.kos", "comment.kos",
                                                         "pipe.kos"], cwd=folder)
        records = json_lines(out)
        got = [(r["file"], r["result"], r["message"]) for r in records]
        expected = [("sparse.kos", "error", "Too much source code"),
                    ("zero.kos", "error", "it is not a regular file but a device"),
                    ("comment.kos", "error", "it is longer than 16 MB"),
                    ("pipe.kos", "error", "it is not a regular file but a named pipe")]
        if got != expected or seconds > 10:
            raise Failure(f"endless files gave {got} in {seconds:.1f} s")


def test_the_machine_failures_are_not_the_learners(bin_dir):
    """With too few descriptors for the workers asked for, every correct
    program still passes: a worker that cannot start waits for another to
    end. With none to be had at all, the check stops with exit status 2."""
    with tempfile.TemporaryDirectory() as folder:
        many_answers(folder, 40)
        done = subprocess.run([os.path.join(bin_dir, "kospeldiff"), "--json", "--jobs", "256", SQUARE, folder],
                              capture_output=True, timeout=RUN_LIMIT,
                              preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (12, 12)))
        records = json_lines(done.stdout.decode())
        if done.returncode != 0 or [r["result"] for r in records] != ["pass"] * 40:
            raise Failure(f"with 12 descriptors: exit {done.returncode}, {done.stderr!r}, "
                          f"{[r['reason'] for r in records if r['result'] != 'pass'][:3]}")
        # A leak checker's own look at the process at its exit needs a
        # descriptor too, which none is left for here.
        environment = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        done = subprocess.run([os.path.join(bin_dir, "kospeldiff"), SQUARE, SQUARE], capture_output=True,
                              timeout=RUN_LIMIT, env=environment,
                              preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4)))
        if done.returncode != 2 or b"kospeldiff: " not in done.stderr or done.stdout:
            raise Failure(f"with no descriptor to spare: exit {done.returncode}, {done.stderr!r}")
        # A limit of processes: only root can set one for a user of its
        # choosing (nobody, who runs nothing else), and root has none itself.
        if os.geteuid() != 0:
            print("skipped the limit of processes: not root")
            return
        # nobody must reach the checker and the reference: not so in a
        # checkout under a home folder that only its owner may enter.
        if not all(reachable_by_anyone(path) for path in (os.path.join(bin_dir, "kospeldiff"), SQUARE)):
            print("skipped the limit of processes: nobody cannot reach the checkout")
            return
        os.chmod(folder, 0o755)

        def few_processes():
            resource.setrlimit(resource.RLIMIT_NPROC, (3, 3))
            os.setuid(65534)
        done = subprocess.run([os.path.join(bin_dir, "kospeldiff"), "--json", "--jobs", "16", SQUARE, folder],
                              capture_output=True, timeout=RUN_LIMIT, preexec_fn=few_processes)
        records = json_lines(done.stdout.decode())
        if done.returncode != 0 or [r["result"] for r in records] != ["pass"] * 40:
            raise Failure(f"with 3 processes: exit {done.returncode}, {done.stderr!r}")


def reachable_by_anyone(path):
    """Whether a user of no group of the file's may read it, through every
    folder above it."""
    path = os.path.abspath(path)
    if not os.stat(path).st_mode & stat.S_IROTH:
        return False
    folder = os.path.dirname(path)
    while True:
        if not os.stat(folder).st_mode & stat.S_IXOTH:
            return False
        parent = os.path.dirname(folder)
        if parent == folder:
            return True
        folder = parent


BUSY = b"""[ Busy for a while: two hundred thousand turns of a loop. ]
FG 14 FORWARD 100 TURN 90 FORWARD 100 TURN 90 FORWARD 100 TURN 90 FORWARD 100
ASSIGN I 0
{ I < 200000 ? ADD I 1 }
"""


def test_time_limits_count_processor_time(bin_dir):
    """The time limit counts the processor's time: a checker stopped (Ctrl-Z)
    for longer than the limit still passes a program that needs less."""
    with tempfile.TemporaryDirectory() as folder:
        busy = os.path.join(folder, "busy.kos")
        with open(busy, "wb") as f:
            f.write(BUSY)
        process = subprocess.Popen([os.path.join(bin_dir, "kospeldiff"), "--json", "--timeout", "1",
                                    "--max-steps", "0", SQUARE, busy, busy], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True)
        time.sleep(0.05)
        os.killpg(process.pid, signal.SIGSTOP)
        time.sleep(2.5)
        os.killpg(process.pid, signal.SIGCONT)
        out, err = process.communicate(timeout=RUN_LIMIT)
        records = json_lines(out.decode())
        if process.returncode != 0 or [r["result"] for r in records] != ["pass", "pass"]:
            raise Failure(f"after a stop of 2.5 s: exit {process.returncode}, {[r['reason'] for r in records]}")


def test_folders_as_a_teacher_finds_them(bin_dir):
    """A folder's .kos files in any case are taken; hidden files and others
    are listed as skipped with the reason; a file or a folder that cannot be
    read says why."""
    with tempfile.TemporaryDirectory() as folder:
        copy(folder, "UPPER.KOS")
        copy(folder, ".hidden.kos")
        copy(folder, "answer.kos.txt")
        status, out, err, _ = kospeldiff(bin_dir, [SQUARE, "."], cwd=folder)
        if status != 0 or out != "./UPPER.KOS: pass\n":
            raise Failure(f"a folder gave {out!r}, exit status {status}")
        for line in ["kospeldiff: skipped ./.hidden.kos: a hidden file\n",
                     "kospeldiff: skipped ./answer.kos.txt: its name ends in .txt after .kos"]:
            if line not in err:
                raise Failure(f"{line!r} is not told: {err!r}")
        # Root reads every file: the check then runs as nobody, who must
        # reach the checker and the reference.
        demote = (lambda: os.setuid(65534)) if os.geteuid() == 0 else None
        if demote is not None and not all(reachable_by_anyone(path)
                                          for path in (os.path.join(bin_dir, "kospeldiff"), SQUARE)):
            print("skipped the unreadable file and folder: nobody cannot reach the checkout")
            return
        os.chmod(folder, 0o755)
        locked = copy(folder, "locked.kos")
        os.chmod(locked, 0)
        status, out, err, _ = kospeldiff(bin_dir, [SQUARE, "locked.kos"], cwd=folder, preexec_fn=demote)
        if out != "locked.kos: fail: cannot be read: Permission denied\n":
            raise Failure(f"an unreadable file: {out!r}")
        closed = os.path.join(folder, "closed")
        os.mkdir(closed)
        os.chmod(closed, 0)
        status, out, err, _ = kospeldiff(bin_dir, [SQUARE, "closed"], cwd=folder, preexec_fn=demote)
        os.chmod(closed, 0o755)
        if status != 2 or "Usage" in err or "cannot read the folder closed: Permission denied" not in err:
            raise Failure(f"an unreadable folder: exit status {status}, {err!r}")


TESTS = [test_diff_never_writes_over_a_program, test_a_full_disk_leaves_earlier_files_whole,
         test_answers_of_one_name_get_pictures_of_their_own,
         test_results_are_checked_as_written, test_control_bytes_are_shown_visibly_on_a_terminal,
         test_program_files_are_read_no_further_than_the_language_allows, test_the_machine_failures_are_not_the_learners,
         test_time_limits_count_processor_time, test_folders_as_a_teacher_finds_them]
