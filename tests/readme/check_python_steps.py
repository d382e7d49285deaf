"""The README's Python steps, done literally as a newcomer does them: the
shell block of its section "From Python and in notebooks" run as written, in
a fresh HOME, once with Debian's Python first on the path and once with the
path as this machine has it (where a pyenv python3 may stand first). Then a
lesson that fails on purpose is run with nbclient (which must stop at its
first broken cell, and with errors allowed must show every error), both
notebooks are exported to HTML, and Debian's chromium opens each page: every
picture must be drawn (loaded, more than one colour) and every error seen.

A python3 first on the path that is not Debian's is also made to build the
package as the README's first two lines would with it: it either builds or
fails with the sentence that says what to install.

Usage: check_python_steps.py [--root CHECKOUT]   (prints what it checked;
status 1 on a failure)
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
DEBIAN_PYTHON = "/usr/bin/python3"
# The errors the failing lesson's export must show, as its cells make them.
BROKEN_ERRORS = ["Line 2, column 1: Command 'JUMP' not found", "Line 2, column 1: Command 'FORWRD' not found"]

# Run in the exported page once it has loaded: how each picture came out
# and where each wanted text stands, written into the page for --dump-dom.
PAGE_CHECK = """
<script>
window.addEventListener('load', () => {
  const found = {images: [], texts: {}};
  for (const image of document.images) {
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    let colours = 0;
    try {
      const drawing = canvas.getContext('2d');
      drawing.drawImage(image, 0, 0);
      const pixels = drawing.getImageData(0, 0, canvas.width, canvas.height).data;
      const seen = new Set();
      for (let i = 0; i < pixels.length && seen.size < 2; i += 4)
        seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
      colours = seen.size;
    } catch (error) {
      colours = -1;
    }
    const box = image.getBoundingClientRect();
    found.images.push({source: image.src.slice(0, 24), complete: image.complete, width: image.naturalWidth,
                       shown: box.width > 0 && box.height > 0, colours});
  }
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const texts = [];
  while (walker.nextNode()) {
    const tag = walker.currentNode.parentElement.tagName;
    if (tag !== 'SCRIPT' && tag !== 'STYLE') texts.push(walker.currentNode);
  }
  for (const wanted of WANTED) {
    const node = texts.find(t => t.textContent.includes(wanted));
    if (!node) { found.texts[wanted] = null; continue; }
    const element = node.parentElement;
    const style = getComputedStyle(element);
    const box = element.getBoundingClientRect();
    found.texts[wanted] = {colour: style.color, shown: box.width > 0 && box.height > 0 &&
                           style.visibility !== 'hidden' && style.display !== 'none'};
  }
  const out = document.createElement('pre');
  out.id = 'page-check';
  out.textContent = JSON.stringify(found);
  document.body.appendChild(out);
});
</script>
"""


class Checks:
    def __init__(self):
        self.failures = []

    def that(self, holds, what):
        print(("ok   " if holds else "FAIL ") + what, flush=True)
        if not holds:
            self.failures.append(what)
        return holds


def readme_steps(root):
    readme = (root / "README.md").read_text(encoding="utf-8")
    section = readme[readme.index("## From Python and in notebooks"):]
    return section.split("```sh\n", 1)[1].split("```", 1)[0]


def fresh_env(home, path):
    env = {"HOME": str(home), "PATH": path, "LANG": "C.UTF-8", "CMAKE_BUILD_PARALLEL_LEVEL": "6",
           "PYDEVD_DISABLE_FILE_VALIDATION": "1"}
    for name in ("TMPDIR", "TERM"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def run(command, env, cwd, timeout=1800, input_text=None):
    return subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True, timeout=timeout,
                          input=input_text, check=False)


def page_check(html_path, wanted, scratch):
    """What chromium finds in the exported page."""
    page = scratch / (html_path.stem + "-checked.html")
    text = html_path.read_text(encoding="utf-8")
    script = PAGE_CHECK.replace("WANTED", json.dumps(wanted))
    page.write_text(text.replace("</body>", script + "</body>"), encoding="utf-8")
    command = ["chromium", "--headless", "--disable-gpu", "--disable-background-networking",
               "--disable-component-update", "--virtual-time-budget=15000", "--dump-dom", page.as_uri()]
    if os.getuid() == 0:
        command.insert(1, "--no-sandbox")
    done = subprocess.run(command, capture_output=True, text=True, timeout=180, check=False)
    match = re.search(r'<pre id="page-check">(.*?)</pre>', done.stdout, re.S)
    if not match:
        raise RuntimeError(f"chromium gave no check of {html_path} (status {done.returncode}): {done.stderr[-2000:]}")
    return json.loads(match.group(1).replace("&quot;", '"').replace("&lt;", "<").replace("&gt;", ">")
                      .replace("&amp;", "&"))


def reddish(css_colour):
    numbers = [int(n) for n in re.findall(r"\d+", css_colour)[:3]]
    return len(numbers) == 3 and numbers[0] >= 150 and numbers[1] < 110 and numbers[2] < 110


def check_page(checks, html_path, wanted, pictures, scratch, what):
    found = page_check(html_path, wanted, scratch)
    images = found["images"]
    checks.that(len(images) >= pictures, f"{what}: {len(images)} pictures in the page, {pictures} at least")
    for i, image in enumerate(images):
        checks.that(image["complete"] and image["width"] > 0 and image["shown"] and image["colours"] > 1,
                    f"{what}: picture {i + 1} ({image['source']}...) is drawn: {image}")
    for text in wanted:
        place = found["texts"].get(text)
        checks.that(place is not None and place["shown"], f"{what}: '{text}' is in the page and seen: {place}")
        if place is not None and text in BROKEN_ERRORS:
            checks.that(reddish(place["colour"]), f"{what}: '{text}' is red ({place['colour']})")


NBCLIENT_RUN = """
import sys, nbformat
from nbclient import NotebookClient
from nbclient.exceptions import CellExecutionError
notebook = nbformat.read(sys.argv[1], as_version=4)
try:
    NotebookClient(notebook, timeout=120).execute()
    print("RAN TO ITS END")
except CellExecutionError as error:
    print("STOPPED:", str(error).splitlines()[-3:])
notebook = nbformat.read(sys.argv[1], as_version=4)
NotebookClient(notebook, timeout=120, allow_errors=True).execute()
nbformat.write(notebook, sys.argv[2])
"""


def do_steps(checks, root, steps, path, what, scratch):
    home = scratch / ("home-" + re.sub(r"[^a-z]+", "-", what.lower()))
    home.mkdir()
    env = fresh_env(home, path)
    done = run(["sh", "-e", "-x", "-c", steps], env, root)
    if not checks.that(done.returncode == 0, f"{what}: the README's steps run as written (status {done.returncode})"):
        print(done.stdout[-3000:], done.stderr[-3000:])
        return
    lesson = home / "lessons" / "first-lesson.ipynb"
    outputs = [o for cell in json.loads(lesson.read_text())["cells"] for o in cell.get("outputs", [])]
    checks.that(not any(o.get("output_type") == "error" for o in outputs), f"{what}: the lesson runs without error")
    check_page(checks, lesson.with_suffix(".html"), ["Well done"], 2, scratch, f"{what}: first-lesson.html")

    broken = home / "broken-lesson.ipynb"
    shutil.copyfile(HERE / "broken-lesson.ipynb", broken)
    ran = home / "lessons" / "broken-lesson.ipynb"
    done = run([DEBIAN_PYTHON, "-c", NBCLIENT_RUN, str(broken), str(ran)], env, home, timeout=600)
    checks.that(done.returncode == 0 and "STOPPED:" in done.stdout and "FORWRD" in done.stdout,
                f"{what}: nbclient stops the failing lesson at its broken cell: {done.stdout.strip()[-300:]}"
                f"{done.stderr[-1500:] if done.returncode else ''}")
    done = run(["jupyter", "nbconvert", "--to", "html", str(ran)], env, home, timeout=600)
    if checks.that(done.returncode == 0, f"{what}: the failing lesson exports to HTML ({done.stderr[-500:]})"):
        check_page(checks, ran.with_suffix(".html"), BROKEN_ERRORS, 2, scratch, f"{what}: broken-lesson.html")


def other_python(checks, root, scratch):
    """The README's first two lines with the python3 first on the path, when
    that is not Debian's: a build, or the sentence that says what to do."""
    first = shutil.which("python3")
    if first is None or os.path.realpath(first) == os.path.realpath(DEBIAN_PYTHON):
        print("(the python3 first on the path is Debian's: nothing more to try)")
        return
    found = run([first, "-c", "import sys; print(sys.executable)"], dict(os.environ), root)
    home = scratch / "home-other-python"
    home.mkdir()
    env = fresh_env(home, os.environ["PATH"])
    steps = ("python3 -m venv --system-site-packages ~/other-venv && "
             "~/other-venv/bin/pip install --no-build-isolation --no-index .")
    done = run(["sh", "-c", steps], env, root)
    said = done.stdout + done.stderr
    checks.that(done.returncode == 0 or ("kospel's build needs" in said and "python3-wheel" in said),
                f"{found.stdout.strip()} builds the package or says what it needs: "
                f"{'built' if done.returncode == 0 else re.findall(r'kospel.s build needs[^.]*', said)[:1]}")
    checks.that("invalid command 'bdist_wheel'" not in said, "no bare \"invalid command 'bdist_wheel'\"")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=str(HERE.parents[1]))
    args = parser.parse_args()
    root = pathlib.Path(args.root).resolve()
    checks = Checks()
    steps = readme_steps(root)
    print("The README's steps:\n" + steps)
    debian_first = "/usr/bin:/bin:/usr/sbin:/sbin"
    with tempfile.TemporaryDirectory(prefix="kospel-readme-") as folder:
        scratch = pathlib.Path(folder)
        do_steps(checks, root, steps, debian_first, "Debian's Python first on the path", scratch)
        do_steps(checks, root, steps, os.environ["PATH"], "this machine's path", scratch)
        other_python(checks, root, scratch)
    print(f"{len(checks.failures)} failed" if checks.failures else "all the README's Python steps hold")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
