// The table of messages, for tools.
#include "core/messages.h"

namespace kospel {

const char* const MessageTexts[MessageCount] = {
#define KOSPEL_MESSAGE_TEXT(name, text) text,
    KOSPEL_MESSAGES(KOSPEL_MESSAGE_TEXT)
#undef KOSPEL_MESSAGE_TEXT
};

}  // namespace kospel
