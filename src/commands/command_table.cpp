// The rows of the CommandTable.
#include "commands/command_table.h"

#include "commands/handlers.h"

namespace kospel {

// ORDER COMMANDS: the row numbers are part of the language (command_index 0 is
// quoted as TURN before any command has run), so rows may not be reordered.
const CommandRows CommandTable = {
    {"TURN", command_turn, "n"},                       // 0
    {"POINT", command_point, "n"},                     // 1
    {"PENUP", command_penup, ""},                      // 2
    {"PENDN", command_pendn, ""},                      // 3
    {"FORWARD", command_forward, "n"},                 // 4
    {"FG", command_fg, "n"},                           // 5
    {"BG", command_bg, "n"},                           // 6
    {"CLS", command_cls, ""},                          // 7
    {"CIRCLE", command_circle, "n"},                   // 8
    {"ARC", command_arc, "nn"},                        // 9
    {"WAIT", command_wait, ""},                        // 10
    {"ELLIPSE", command_ellipse, "nn"},                // 11
    {"ASSIGN", command_assign, "vn", decoded_assign},  // 12
    {"GOTO", command_goto, "nn"},                      // 13
    {"GETX", command_getx, "v"},                       // 14
    {"GETY", command_gety, "v"},                       // 15
    {"GETANG", command_getang, "v"},                   // 16
    {"ADD", command_add, "vn", decoded_add},           // 17
    {"SUB", command_sub, "vn", decoded_sub},           // 18
    {"MUL", command_mul, "vn", decoded_mul},           // 19
    {"DIV", command_div, "vn", decoded_div},           // 20
    {"MOD", command_mod, "vn", decoded_mod},           // 21
    {"POWN", command_pown, "vn", decoded_pown},        // 22
    {"ROOTN", command_rootn, "vn", decoded_rootn},     // 23
    {"RAND", command_rand, "vn", decoded_rand},        // 24
    {"", nullptr, ""},                                 // 25: terminator
};

}  // namespace kospel
