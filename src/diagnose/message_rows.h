// The message rows of a run's errors (core/messages.h) as the diagnostics
// key them: which row a message a run ended with was made from, with the
// name it quotes, and each row's stable code.
#pragma once

#include <string>
#include <string_view>

#include "core/messages.h"

namespace kospel {

enum class MessageRow : uint8_t {
#define KOSPEL_MESSAGE_ROW_ENUM(name, text) name,
    KOSPEL_MESSAGES(KOSPEL_MESSAGE_ROW_ENUM)
#undef KOSPEL_MESSAGE_ROW_ENUM
};

// The rows' names, such as "CommandNotFound", indexed by MessageRow.
extern const char* const MessageRowNames[MessageCount];

struct MessageMatch {
    bool found;
    MessageRow row;
    std::string quoted;  // what its %s stood for: the text between the row's words
};

// The row whose text the message was formatted from: the one whose words
// before and after its %s fit the message and are the most.
MessageMatch match_message(std::string_view message);

}  // namespace kospel
