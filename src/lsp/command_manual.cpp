// The manual's rows of commands, matched to the CommandTable by name.
#include "lsp/command_manual.h"

#include <cstring>

#include "commands/command_table.h"

namespace kospel {

namespace {

constexpr CommandManualRow ManualRows[] = {
#include "lsp/manual_rows.inc"
};

}  // namespace

const CommandManualRow* manual_row_of_command(int command) {
    if (command < 0 || command >= CommandCount) return nullptr;
    for (const CommandManualRow& row : ManualRows)
        if (std::strcmp(row.name, CommandTable[command].name) == 0) return &row;
    return nullptr;
}

}  // namespace kospel
