// kospel_tables: prints, as one JSON object, what tools outside the C++ code
// need to know of it: the events with their trace lines and fields, the
// commands with their operands, every message with its diagnostic code, the
// text warnings, the explanations beside diagnostics (id and English
// template, the keys of the page's catalogues), and the limits. The browser
// page and the manual's check read this instead of reading the sources.
#include <cstdio>

#include "commands/command_table.h"
#include "core/events.h"
#include "core/limits.h"
#include "core/messages.h"
#include "diagnose/analysis.h"
#include "diagnose/explanations.h"
#include "diagnose/message_rows.h"
#include "frame/text_warnings.h"

namespace kospel {
namespace {

void print_string(const char* text) {
    std::putchar('"');
    for (const char* c = text; *c != '\0'; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') std::printf("\\%c", byte);
        else if (byte == '\n') std::fputs("\\n", stdout);
        else if (byte == '\t') std::fputs("\\t", stdout);
        else if (byte == '\r') std::fputs("\\r", stdout);
        else if (byte < 0x20) std::printf("\\u%04x", byte);
        else std::putchar(byte);
    }
    std::putchar('"');
}

void print_events() {
    std::fputs("  \"events\": [", stdout);
    const char* separator = "\n";
#define KOSPEL_PRINT_NUMBER(field)                                          \
    std::fputs(field_separator, stdout);                                    \
    std::fputs("{\"name\": \"" #field "\", \"type\": \"number\"}", stdout); \
    field_separator = ", ";
#define KOSPEL_PRINT_NAME(field)                                          \
    std::fputs(field_separator, stdout);                                  \
    std::fputs("{\"name\": \"" #field "\", \"type\": \"name\"}", stdout); \
    field_separator = ", ";
#define KOSPEL_PRINT_EVENT(kind, member, format, fields)                                               \
    {                                                                                                  \
        std::fputs(separator, stdout);                                                                 \
        separator = ",\n";                                                                             \
        std::fputs("    {\"kind\": \"" #kind "\", \"member\": \"" #member "\", \"format\": ", stdout); \
        print_string(format);                                                                          \
        std::fputs(", \"fields\": [", stdout);                                                         \
        [[maybe_unused]] const char* field_separator = "";                                             \
        fields std::fputs("]}", stdout);                                                               \
    }
    KOSPEL_EVENTS(KOSPEL_PRINT_EVENT, KOSPEL_PRINT_NUMBER, KOSPEL_PRINT_NAME)
#undef KOSPEL_PRINT_EVENT
#undef KOSPEL_PRINT_NUMBER
#undef KOSPEL_PRINT_NAME
    std::fputs("\n  ],\n", stdout);
}

void print_commands() {
    std::fputs("  \"commands\": [", stdout);
    for (int row = 0; row < CommandCount; ++row) {
        std::fputs(row == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ", stdout);
        print_string(CommandTable[row].name);
        std::fputs(", \"operands\": ", stdout);
        print_string(CommandTable[row].operands);
        std::fputs("}", stdout);
    }
    std::fputs("\n  ],\n", stdout);
}

void print_messages() {
    std::fputs("  \"messages\": [", stdout);
    for (int i = 0; i < MessageCount; ++i) {
        std::fputs(i == 0 ? "\n    " : ",\n    ", stdout);
        print_string(MessageTexts[i]);
    }
    std::fputs("\n  ],\n", stdout);
}

void print_codes() {
    std::fputs("  \"message_codes\": [", stdout);
    for (int i = 0; i < MessageCount; ++i) {
        std::fputs(i == 0 ? "\n    " : ",\n    ", stdout);
        print_string(diagnostic_code(MessageRowNames[i]).c_str());
    }
    std::fputs("\n  ],\n", stdout);
    std::fputs("  \"warnings\": [", stdout);
    for (int i = 0; i < TextWarningKindCount; ++i) {
        std::fputs(i == 0 ? "\n    {\"code\": " : ",\n    {\"code\": ", stdout);
        print_string(diagnostic_code(TextWarningNames[i]).c_str());
        std::fputs(", \"message\": ", stdout);
        print_string(text_warning_message(static_cast<TextWarningKind>(i)));
        std::fputs("}", stdout);
    }
    std::fputs("\n  ],\n", stdout);
}

void print_explanations() {
    std::fputs("  \"explanations\": [", stdout);
    for (int i = 0; i < ExplanationKindCount; ++i) {
        std::fputs(i == 0 ? "\n    {\"id\": " : ",\n    {\"id\": ", stdout);
        print_string(ExplanationRows[i].id);
        std::fputs(", \"english\": ", stdout);
        print_string(ExplanationRows[i].english);
        std::fputs("}", stdout);
    }
    std::fputs("\n  ],\n", stdout);
}

void print_limits() {
    std::printf(
        "  \"limits\": {\"source_capacity\": %zu, \"max_token_length\": %zu, \"max_variables\": %d, "
        "\"max_subroutines\": %d, \"max_call_depth\": %d}\n",
        SourceCapacity, MaxTokenLength, MaxVariables, MaxSubroutines, MaxCallDepth);
}

}  // namespace
}  // namespace kospel

int main() {
    std::fputs("{\n", stdout);
    kospel::print_events();
    kospel::print_commands();
    kospel::print_messages();
    kospel::print_codes();
    kospel::print_explanations();
    kospel::print_limits();
    std::fputs("}\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
