// The command handlers. Each takes no arguments, reads its operands from the
// token stream and leaves position just behind the last of them.
#pragma once

#include "core/values.h"

namespace kospel {

// Turtle motion.
void command_turn();
void command_point();
void command_penup();
void command_pendn();
void command_forward();
void command_goto();

// Shapes, colours and waiting.
void command_fg();
void command_bg();
void command_cls();
void command_circle();
void command_arc();
void command_wait();
void command_ellipse();

// Variables.
void command_assign();
void command_getx();
void command_gety();
void command_getang();
void command_add();
void command_sub();
void command_mul();
void command_div();
void command_mod();
void command_pown();
void command_rootn();
void command_rand();

// The variable commands on decoded operands (see DecodedHandler).
void decoded_assign(int variable, Value operand);
void decoded_add(int variable, Value operand);
void decoded_sub(int variable, Value operand);
void decoded_mul(int variable, Value operand);
void decoded_div(int variable, Value operand);
void decoded_mod(int variable, Value operand);
void decoded_pown(int variable, Value operand);
void decoded_rootn(int variable, Value operand);
void decoded_rand(int variable, Value operand);

}  // namespace kospel
