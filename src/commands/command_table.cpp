// The rows of the CommandTable, from the list of commands.
#include "commands/command_table.h"

#include "commands/handlers.h"

namespace kospel {

const CommandEntry CommandTable[CommandCount + 1] = {
#define KOSPEL_COMMAND_ROW(name, handler, operands, missing, waits, arithmetic) \
    {#name, command_##handler, operands, missing, waits, Arithmetic::arithmetic},
    KOSPEL_COMMANDS(KOSPEL_COMMAND_ROW)
#undef KOSPEL_COMMAND_ROW
        {"", nullptr, "", nullptr, false, Arithmetic::None},
};

}  // namespace kospel
