// What the manual's table of commands says of each command: its operands and
// its effect, as the editor shows them beside the program.
#pragma once

namespace kospel {

struct CommandManualRow {
    const char* name;      // as in the CommandTable
    const char* operands;  // "name value": one word an operand, in order
    const char* effect;    // "move value pixels along the heading"
};

// The row of the CommandTable's command at this index, or nullptr when the
// manual has none (a test holds every command to having one).
const CommandManualRow* manual_row_of_command(int command);

}  // namespace kospel
