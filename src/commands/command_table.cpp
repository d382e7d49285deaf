// The rows of the CommandTable.
#include "commands/command_table.h"

#include "commands/handlers.h"

// ORDER COMMANDS: the row numbers are part of the language (command_index 0 is
// quoted as TURN before any command has run), so rows may not be reordered.
const CommandEntry CommandTable[CommandCount + 1] = {
    {"TURN", command_turn},       // 0
    {"POINT", command_point},     // 1
    {"PENUP", command_penup},     // 2
    {"PENDN", command_pendn},     // 3
    {"FORWARD", command_forward}, // 4
    {"FG", command_fg},           // 5
    {"BG", command_bg},           // 6
    {"CLS", command_cls},         // 7
    {"CIRCLE", command_circle},   // 8
    {"ARC", command_arc},         // 9
    {"WAIT", command_wait},       // 10
    {"ELLIPSE", command_ellipse}, // 11
    {"ASSIGN", command_assign},   // 12
    {"GOTO", command_goto},       // 13
    {"GETX", command_getx},       // 14
    {"GETY", command_gety},       // 15
    {"GETANG", command_getang},   // 16
    {"ADD", command_add},         // 17
    {"SUB", command_sub},         // 18
    {"MUL", command_mul},         // 19
    {"DIV", command_div},         // 20
    {"MOD", command_mod},         // 21
    {"POWN", command_pown},       // 22
    {"ROOTN", command_rootn},     // 23
    {"RAND", command_rand},       // 24
    {"", nullptr},                // 25: terminator
};
