"""The language's commands, from the interpreter's own table (the one the
language server, the playground and the manual's check read).

``COMMANDS`` holds each as a :class:`Command`, in the table's order;
``help(kospel.commands)`` lists them.
"""

import collections

from . import _kospel

#: What an operand of each letter is.
OPERAND_WORDS = {"n": "a number", "v": "a variable's name"}


class Command(collections.namedtuple("Command", "name operands")):
    """A command: its ``name`` and its ``operands``, a letter each (``"n"``
    a number, an expression's value; ``"v"`` a variable's name)."""

    __slots__ = ()

    @property
    def usage(self) -> str:
        """How it is written: ``"ARC n n"``."""
        return " ".join([self.name, *self.operands])

    @property
    def described(self) -> str:
        """ "ARC n n: takes a number, then a number" (or "takes nothing")."""
        words = ", then ".join(OPERAND_WORDS[letter] for letter in self.operands)
        return f"{self.usage}: takes {words or 'nothing'}"


#: Every command, in the table's order.
COMMANDS = tuple(Command(name, operands) for name, operands in _kospel.commands())

#: The commands by name (names are found without regard to case: look up
#: the upper-case form).
BY_NAME = {command.name: command for command in COMMANDS}

__doc__ += "\nThe commands (n: a number, v: a variable's name):\n\n" + "\n".join(
    "    " + command.usage for command in COMMANDS)
