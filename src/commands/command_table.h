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
// whether the run stops after it for its driver to answer. The row numbers
// are part of the language (command_index 0 is quoted as TURN before any
// command has run), so rows may not be reordered; a new command is a new
// row at the end.
#define KOSPEL_COMMANDS(COMMAND)                                            \
    COMMAND(TURN, turn, "n", nullptr, false)                                \
    COMMAND(POINT, point, "n", nullptr, false)                              \
    COMMAND(PENUP, penup, "", nullptr, false)                               \
    COMMAND(PENDN, pendn, "", nullptr, false)                               \
    COMMAND(FORWARD, forward, "n", nullptr, false)                          \
    COMMAND(FG, fg, "n", nullptr, false)                                    \
    COMMAND(BG, bg, "n", nullptr, false)                                    \
    COMMAND(CLS, cls, "", nullptr, false)                                   \
    COMMAND(CIRCLE, circle, "n", nullptr, false)                            \
    COMMAND(ARC, arc, "nn", nullptr, false)                                 \
    COMMAND(WAIT, wait, "", nullptr, true)                                  \
    COMMAND(ELLIPSE, ellipse, "nn", nullptr, false)                         \
    COMMAND(ASSIGN, assign, "vn", nullptr, false)                           \
    COMMAND(GOTO, goto, "nn", nullptr, false)                               \
    COMMAND(GETX, getx, "v", Messages::VariableNotFoundInGetx, false)       \
    COMMAND(GETY, gety, "v", Messages::VariableNotFoundInGety, false)       \
    COMMAND(GETANG, getang, "v", Messages::VariableNotFoundInGetang, false) \
    COMMAND(ADD, add, "vn", Messages::VariableNotFoundInAdd, false)         \
    COMMAND(SUB, sub, "vn", Messages::VariableNotFoundInSub, false)         \
    COMMAND(MUL, mul, "vn", Messages::VariableNotFoundInMul, false)         \
    COMMAND(DIV, div, "vn", Messages::VariableNotFoundInDiv, false)         \
    COMMAND(MOD, mod, "vn", Messages::VariableNotFound, false)              \
    COMMAND(POWN, pown, "vn", Messages::VariableNotFound, false)            \
    COMMAND(ROOTN, rootn, "vn", Messages::VariableNotFound, false)          \
    COMMAND(RAND, rand, "vn", Messages::VariableNotFoundInRand, false)

constexpr int CommandCount = 0
#define KOSPEL_COMMAND_COUNT(name, handler, operands, missing, waits) +1
    KOSPEL_COMMANDS(KOSPEL_COMMAND_COUNT)
#undef KOSPEL_COMMAND_COUNT
    ;
static_assert(CommandCount <= MaxCommands);

extern const CommandEntry CommandTable[CommandCount + 1];

}  // namespace kospel
