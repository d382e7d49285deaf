// kospel_tables: prints, as one JSON object, what tools outside the C++ code
// need to know of it: the events with their trace lines and fields, the
// commands with their operands, every message with its diagnostic code, the
// text warnings, the explanations beside diagnostics (id and English
// template, the keys of the page's catalogues), and the limits. The browser
// page and the manual's check read this instead of reading the sources.
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "commands/command_table.h"
#include "core/events.h"
#include "core/limits.h"
#include "core/messages.h"
#include "diagnose/analysis.h"
#include "diagnose/explanations.h"
#include "diagnose/message_rows.h"
#include "frame/text_warnings.h"
#include "core/values.h"
#include "draw/palette.h"
#include "draw/screen.h"
#include "frame/page_stop.h"

namespace kospel {
namespace {

// Writes text as a JSON string, quotes included. Bytes from 0x80 up go out unchanged, so the text
// has to be UTF-8 for the output to be valid JSON. The text must not be null, for the loop reads
// it at once.
void print_string(const char* text) {
    std::putchar('"');
    for (const char* c = text; *c != '\0'; ++c) {
        // Where char is signed, a byte such as 0xC3 would be -61, fall under the test for control
        // characters and come out as a broken escape; unsigned it is 195 and is copied.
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

// EventNames, EventMembers, EventDraws, EventInks, EventFormats and EventFields are read in
// parallel: entry kind of each describes the same event, so a change of order in one has to be
// made in all.
void print_events() {
    std::fputs("  \"events\": [", stdout);
    for (int kind = 0; kind < EventKindCount; ++kind) {
        // The comma goes before every element but the first, because JSON allows none after the
        // last; the other lists here do the same.
        std::fputs(kind == 0 ? "\n    {\"kind\": " : ",\n    {\"kind\": ", stdout);
        print_string(EventNames[kind]);
        std::fputs(", \"member\": ", stdout);
        print_string(EventMembers[kind]);
        std::fputs(", \"draws\": ", stdout);
        print_string(DrawsNames[static_cast<int>(EventDraws[kind])]);
        std::fputs(", \"ink\": ", stdout);
        print_string(InkNames[static_cast<int>(EventInks[kind])]);
        std::fputs(", \"format\": ", stdout);
        print_string(EventFormats[kind]);
        std::fputs(", \"fields\": [", stdout);
        // A field list has no count: it ends at the entry whose name is null. An event without
        // fields has that entry first and gets an empty array.
        for (const EventField* field = EventFields[kind]; field->name != nullptr; ++field) {
            std::fputs(field == EventFields[kind] ? "{\"name\": " : ", {\"name\": ", stdout);
            print_string(field->name);
            std::fputs(field->is_name ? ", \"type\": \"name\"}" : ", \"type\": \"number\"}", stdout);
        }
        std::fputs("]}", stdout);
    }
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

// Entry i here and entry i of message_codes belong to the same message: both loops run over
// MessageCount in the same order, and a reader can pair them only by position.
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
        // The code is made from the message's row name, not its text, so a message can be reworded
        // without its code changing.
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

// Two padded hexadecimal digits a channel: red 0, green 128 and blue 255 give "#0080ff". The
// quotes are written here, as nothing in a colour needs escaping.
void print_rgb(uint32_t colour_value) {
    const Rgb rgb = colour_rgb(colour_value);
    std::printf("\"#%02x%02x%02x\"", rgb.red, rgb.green, rgb.blue);
}

// The screen as every output shows it: its size, the colours BG chooses
// from, the background and the turtle a run starts with.
void print_screen() {
    // The object opened here stays open across the palette and both starting values; the second of
    // the two braces that end the last printf closes it.
    std::printf("  \"screen\": {\"width\": %d, \"height\": %d, \"colours\": %d, \"palette\": [", ScreenWidth,
                ScreenHeight, ScreenColours);
    for (int i = 0; i < PaletteSize; ++i) {
        if (i > 0) std::fputs(", ", stdout);
        print_rgb(PaletteTable[i]);
    }
    std::fputs("], \"start_background\": ", stdout);
    print_rgb(StartBackground);
    // The casts give printf the int that %d expects, whatever types the turtle's fields have. The
    // pen's state therefore comes out as a number, not as true or false.
    std::printf(", \"start_turtle\": {\"x\": %d, \"y\": %d, \"heading\": %d, \"pen_down\": %d}},\n",
                static_cast<int>(StartTurtle.x), static_cast<int>(StartTurtle.y), static_cast<int>(StartTurtle.heading),
                static_cast<int>(StartTurtle.pen_down));
}

// How a turn of the page's run stops, by name.
void print_page_stops() {
    // Each name is a key and its position in PageStopNames the value, the first being 0, so
    // reordering that table changes the numbers a reader gets.
    std::fputs("  \"page_stops\": {", stdout);
    for (std::size_t i = 0; i < std::size(PageStopNames); ++i) {
        if (i > 0) std::fputs(", ", stdout);
        print_string(PageStopNames[i]);
        std::printf(": %zu", i);
    }
    std::fputs("},\n", stdout);
}

// The one section that ends without a comma, so it has to be printed last; a new section belongs
// before it.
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
    kospel::print_screen();
    kospel::print_page_stops();
    kospel::print_limits();
    std::fputs("}\n", stdout);
    // Text still in the buffer is written here, so that a failure to write it gives status 1; left
    // to the end of the program, that result would be lost.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
