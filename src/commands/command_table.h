// The CommandTable: the 25 commands in their fixed order, each with its
// handler, then an empty terminator entry that ends every lookup.
#pragma once

#include "core/command_entry.h"
#include "core/messages.h"

namespace kospel {

// ORDER COMMANDS: one row a command: its name, its handler's name behind
// command_ (commands/handlers.h declares them all from this list), its
// operands ('v' a variable's name, 'n' a number), the message for its
// variable when it is not found (nullptr: the command creates it), and
// whether the run stops after it for its driver to answer, and what it makes
// of its variable and its number when it is an operation of
// core/arithmetic.h (None when it is not). The row numbers
// are part of the language (command_index 0 is quoted as TURN before any
// command has run), so rows may not be reordered; a new command is a new
// row at the end.
#define KOSPEL_COMMANDS(COMMAND)                                                  \
    COMMAND(TURN, turn, "n", nullptr, false, None)                                \
    COMMAND(POINT, point, "n", nullptr, false, None)                              \
    COMMAND(PENUP, penup, "", nullptr, false, None)                               \
    COMMAND(PENDN, pendn, "", nullptr, false, None)                               \
    COMMAND(FORWARD, forward, "n", nullptr, false, None)                          \
    COMMAND(FG, fg, "n", nullptr, false, None)                                    \
    COMMAND(BG, bg, "n", nullptr, false, None)                                    \
    COMMAND(CLS, cls, "", nullptr, false, None)                                   \
    COMMAND(CIRCLE, circle, "n", nullptr, false, None)                            \
    COMMAND(ARC, arc, "nn", nullptr, false, None)                                 \
    COMMAND(WAIT, wait, "", nullptr, true, None)                                  \
    COMMAND(ELLIPSE, ellipse, "nn", nullptr, false, None)                         \
    COMMAND(ASSIGN, assign, "vn", nullptr, false, Assign)                         \
    COMMAND(GOTO, goto, "nn", nullptr, false, None)                               \
    COMMAND(GETX, getx, "v", Messages::VariableNotFoundInGetx, false, None)       \
    COMMAND(GETY, gety, "v", Messages::VariableNotFoundInGety, false, None)       \
    COMMAND(GETANG, getang, "v", Messages::VariableNotFoundInGetang, false, None) \
    COMMAND(ADD, add, "vn", Messages::VariableNotFoundInAdd, false, Add)          \
    COMMAND(SUB, sub, "vn", Messages::VariableNotFoundInSub, false, Sub)          \
    COMMAND(MUL, mul, "vn", Messages::VariableNotFoundInMul, false, Mul)          \
    COMMAND(DIV, div, "vn", Messages::VariableNotFoundInDiv, false, Div)          \
    COMMAND(MOD, mod, "vn", Messages::VariableNotFound, false, Mod)               \
    COMMAND(POWN, pown, "vn", Messages::VariableNotFound, false, None)            \
    COMMAND(ROOTN, rootn, "vn", Messages::VariableNotFound, false, None)          \
    COMMAND(RAND, rand, "vn", Messages::VariableNotFoundInRand, false, None)

constexpr int CommandCount = 0
#define KOSPEL_COMMAND_COUNT(name, handler, operands, missing, waits, arithmetic) +1
    KOSPEL_COMMANDS(KOSPEL_COMMAND_COUNT)
#undef KOSPEL_COMMAND_COUNT
    ;
static_assert(CommandCount <= MaxCommands);

extern const CommandEntry CommandTable[CommandCount + 1];

}  // namespace kospel
