// Messages matched to their rows. A message quoting a name is its row's
// format with the name in the place of the %s; the format with the most
// fixed text around the name wins, so "Variable 'A' not found in add" is
// the row of ADD and not the plain "Variable '%s' not found".
#include "diagnose/message_rows.h"

#include <cctype>

#include "diagnose/analysis.h"

namespace kospel {

const char* const MessageRowNames[MessageCount] = {
#define KOSPEL_MESSAGE_ROW_NAME(name, text) #name,
    KOSPEL_MESSAGES(KOSPEL_MESSAGE_ROW_NAME)
#undef KOSPEL_MESSAGE_ROW_NAME
};

MessageMatch match_message(std::string_view message) {
    MessageMatch best{false, MessageRow{}, {}};
    std::size_t best_fixed = 0;
    for (int i = 0; i < MessageCount; ++i) {
        const std::string_view format = MessageTexts[i];
        const std::size_t first = format.find("%s");
        if (first == std::string_view::npos) {
            if (format == message) return MessageMatch{true, static_cast<MessageRow>(i), {}};
            continue;
        }
        const std::string_view before = format.substr(0, first);
        const std::string_view after = format.substr(format.rfind("%s") + 2);
        const std::size_t fixed = before.size() + after.size();
        if (message.size() < fixed || message.substr(0, before.size()) != before ||
            message.substr(message.size() - after.size()) != after)
            continue;
        if (!best.found || fixed > best_fixed) {
            best = MessageMatch{true, static_cast<MessageRow>(i),
                                std::string(message.substr(before.size(), message.size() - fixed))};
            best_fixed = fixed;
        }
    }
    return best;
}

std::string diagnostic_code(std::string_view row_name) {
    std::string code;
    for (const char c : row_name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isupper(byte) != 0) {
            if (!code.empty()) code.push_back('-');
            code.push_back(static_cast<char>(std::tolower(byte)));
        } else {
            code.push_back(c);
        }
    }
    return code;
}

}  // namespace kospel
