// The rows of the CommandTable: the 25 commands in their fixed order, each
// with its handler, then an empty terminator entry that ends every lookup.
#pragma once

#include "core/command_entry.h"

namespace kospel {

extern const CommandRows CommandTable;

}  // namespace kospel
