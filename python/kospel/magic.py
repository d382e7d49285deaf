"""The ``%%kospel`` cell magic: ``%load_ext kospel``, then a cell such as::

    %%kospel --seed 7
    FG 14 CIRCLE 40

runs the cell's program and shows its picture below it; an error is told
with its line and column ("Line 2, column 1: Command 'JUMP' not found").

Options: ``--seed N`` (RAND's seed), ``--max-steps N`` (stop after N
events), ``--keys TEXT`` (one key a character, for WAIT; without it every
WAIT goes on at once), ``--svg`` (show the SVG picture instead of the PNG),
``--gif`` (show the drawing as it happens), ``--trace`` (print the trace),
``-o NAME`` (keep the :class:`kospel.Result` in the variable NAME).
"""

import sys

from IPython.core import magic_arguments
from IPython.core.magic import Magics, cell_magic, magics_class
from IPython.display import SVG, Image, display

import kospel


def show(result, picture="png"):
    """Shows a result's picture ("png", "svg" or "gif") and, after an
    error, its message with its line on the standard error stream."""
    if picture == "svg":
        display(SVG(data=result.svg()))
    elif picture == "gif":
        display(Image(data=result.gif(), format="gif"))
    else:
        display(Image(data=result.png(), format="png"))
    if result.status:
        print(result.error, file=sys.stderr)
    elif result.ending == "max_steps":
        print("Stopped after the steps allowed.", file=sys.stderr)
    elif result.ending == "no_key":
        print("Stopped at a WAIT: no key left.", file=sys.stderr)


@magics_class
class KospelMagics(Magics):
    """The magics of ``%load_ext kospel``."""

    @magic_arguments.magic_arguments()
    @magic_arguments.argument("--seed", type=int, default=None, help="RAND's seed, 0 to 65535")
    @magic_arguments.argument("--max-steps", type=int, default=None, help="stop after this many events")
    @magic_arguments.argument("--keys", default=None, help="keys for WAIT, one a character")
    @magic_arguments.argument("--svg", action="store_true", help="show the SVG picture")
    @magic_arguments.argument("--gif", action="store_true", help="show the drawing as an animated GIF")
    @magic_arguments.argument("--trace", action="store_true", help="print the trace")
    @magic_arguments.argument("-o", "--output", default=None, help="keep the result in this variable")
    @cell_magic
    def kospel(self, line, cell):
        """Runs the cell as a kospel program and shows its picture."""
        args = magic_arguments.parse_argstring(self.kospel, line)
        result = kospel.run(cell, seed=args.seed, max_steps=args.max_steps, keys=args.keys)
        if args.trace:
            print(result.trace.decode("utf-8", "replace"))
        show(result, "svg" if args.svg else "gif" if args.gif else "png")
        if args.output:
            self.shell.user_ns[args.output] = result


def register(ipython):
    """Adds the magics to an IPython shell."""
    ipython.register_magics(KospelMagics)
