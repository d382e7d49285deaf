"""The ``%%kospel`` cell magic: ``%load_ext kospel``, then a cell such as::

    %%kospel --seed 7
    FG 14 CIRCLE 40

runs the cell's program and shows its picture below it. A program's error
fails the cell, as a Python error does, with its line, column and a caret
("Line 2, column 1: Command 'JUMP' not found"), so that a notebook run by
nbclient or ``jupyter nbconvert --execute`` stops at a broken lesson.

Options: ``--seed N`` (RAND's seed), ``--max-steps N`` (stop after N
events; 0 for no limit; kospel.DEFAULT_MAX_STEPS without it), ``--keys
TEXT`` (one key a character, as written: ``--keys ab`` is two keys and
``--keys ""`` none; without it every WAIT goes on at once), ``--svg`` (show
the SVG picture instead of the PNG), ``--gif`` (show the drawing as it
happens), ``--trace`` (print the trace), ``-o NAME`` (keep the
:class:`kospel.Result` in the variable NAME, even when the program fails).
"""

import shlex
import sys

from IPython.core import magic_arguments
from IPython.core.error import UsageError
from IPython.core.magic import Magics, cell_magic, magics_class
from IPython.display import display

import kospel
from kospel._show import picture_bundle


def show(result, picture="png"):
    """Shows a result's picture ("png", "svg" or "gif"), and on the standard
    error stream why it stopped before its end (the step limit, a WAIT with
    no key left), as the kospel kernel says it."""
    bundle, image = picture_bundle(result, picture)
    bundle["text/html"] = image
    bundle["text/plain"] = repr(result)
    display(bundle, raw=True)
    if result.stopped:
        print(result.stopped, file=sys.stderr)


@magics_class
class KospelMagics(Magics):
    """The magics of ``%load_ext kospel``."""

    @magic_arguments.magic_arguments()
    @magic_arguments.argument("--seed", type=int, default=None, help="RAND's seed, 0 to 65535")
    @magic_arguments.argument("--max-steps", type=int, default=kospel.DEFAULT_MAX_STEPS,
                              help="stop after this many events; 0 for no limit")
    @magic_arguments.argument("--keys", default=None, help='keys for WAIT, one a character; "" for none')
    @magic_arguments.argument("--svg", action="store_true", help="show the SVG picture")
    @magic_arguments.argument("--gif", action="store_true", help="show the drawing as an animated GIF")
    @magic_arguments.argument("--trace", action="store_true", help="print the trace")
    @magic_arguments.argument("-o", "--output", default=None, help="keep the result in this variable")
    @cell_magic
    def kospel(self, line, cell):
        """Runs the cell as a kospel program and shows its picture; the
        program's error fails the cell."""
        # Split as a shell splits, so that the keys are taken as written:
        # --keys "" is no key and --keys "a b" three.
        try:
            words = shlex.split(line)
        except ValueError as error:
            raise UsageError(f"%%kospel {line}: {error}") from None
        args = self.kospel.parser.parse_args(words)
        try:
            result = kospel.run(cell, seed=args.seed, max_steps=args.max_steps, keys=args.keys)
        except (TypeError, ValueError) as error:
            raise UsageError(str(error)) from None
        if args.output:
            self.shell.user_ns[args.output] = result
        if args.trace:
            print(result.trace.decode("utf-8", "replace"))
        show(result, "svg" if args.svg else "gif" if args.gif else "png")
        result.raise_for_error()


def register(ipython):
    """Adds the magics to an IPython shell."""
    ipython.register_magics(KospelMagics)
