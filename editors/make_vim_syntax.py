#!/usr/bin/env python3
"""Writes Vim's (and Neovim's) syntax file for kospel from the interpreter's
own tables, as kospel_tables prints them, so the commands it colours are the
command table's and never a list kept by hand.

    kospel_tables | make_vim_syntax.py OUT_FILE
"""

import json
import sys

tables = json.load(sys.stdin)
names = " ".join(command["name"] for command in tables["commands"])
syntax = f'''" Vim syntax file for kospel turtle-graphics programs (.kos), made by the
" build from the interpreter's command table.
if exists("b:current_syntax")
  finish
endif
syntax case ignore
syntax keyword kospelCommand {names}
syntax match kospelNumber "\\%(^\\|\\s\\)\\zs-\\=\\d\\S*"
syntax match kospelStructure "\\%(^\\|\\s\\)\\zs[:;()!?{{}}]\\S*"
syntax match kospelOperator "\\%(^\\|\\s\\)\\zs\\%(<>\\|[<>=]\\)\\ze\\%(\\s\\|$\\)"
syntax region kospelComment start="\\[" end="\\]" contains=@Spell
syntax case match
highlight default link kospelCommand Keyword
highlight default link kospelNumber Number
highlight default link kospelStructure Delimiter
highlight default link kospelOperator Operator
highlight default link kospelComment Comment
let b:current_syntax = "kospel"
'''
with open(sys.argv[1], "w") as f:
    f.write(syntax)
