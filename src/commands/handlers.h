// The command handlers, one a row of the CommandTable, declared from its list.
// Each runs on its operands as the executor has read them, and reads nothing
// itself.
#pragma once

#include "commands/command_table.h"
#include "core/command_entry.h"

namespace kospel {

#define KOSPEL_HANDLER_DECLARATION(name, handler, letters, missing, waits, arithmetic) \
    void command_##handler(Run& run, const Operands& operands);
KOSPEL_COMMANDS(KOSPEL_HANDLER_DECLARATION)
#undef KOSPEL_HANDLER_DECLARATION

}  // namespace kospel
