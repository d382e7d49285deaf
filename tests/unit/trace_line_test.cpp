// Trace lines against their formats: every kind, filled with the extremes of
// a value and of a name, must give the line its format reads as, with the
// numbers in order, and nothing written beyond the room a line is promised.
#include "trace/trace_line.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/limits.h"

using namespace kospel;

namespace {

// The line as its format reads: each %d the next number, %s the name.
std::string line_as_format_reads(const Event& event) {
    Value numbers[MaxEventNumbers];
    event_numbers(event, numbers);
    const char* name = event_name(event);
    std::string line;
    int next = 0;
    for (const char* f = EventFormats[static_cast<int>(event.kind)]; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            line += std::to_string(numbers[next++]);
            ++f;
        } else if (f[0] == '%' && f[1] == 's') {
            if (name != nullptr) line += name;
            ++f;
        } else {
            line += *f;
        }
    }
    return line;
}

// An event of the kind with its numbers taken in turn from values, and the
// name, set by the fields' names as the list of events gives them.
Event filled_event(int kind, const Value* values, int value_count, const char* name) {
    Event event{};
    event.kind = static_cast<EventKind>(kind);
    [[maybe_unused]] int next = 0;
    switch (event.kind) {
#define KOSPEL_FILL_NUMBER(field) fields.field = values[next++ % value_count];
#define KOSPEL_FILL_NAME(field) fields.field = name;
#define KOSPEL_FILL_EVENT(kind_, member, draws, ink, format, field_list) \
    case EventKind::kind_: {                                 \
        [[maybe_unused]] auto& fields = event.member;        \
        field_list break;                                    \
    }
        KOSPEL_EVENTS(KOSPEL_FILL_EVENT, KOSPEL_FILL_NUMBER, KOSPEL_FILL_NAME)
#undef KOSPEL_FILL_EVENT
#undef KOSPEL_FILL_NAME
#undef KOSPEL_FILL_NUMBER
    }
    return event;
}

struct ValueCase {
    const char* what;
    Value values[6];
    int count;
};

// Every length of a number with and without its sign, and the two ends.
const ValueCase ValueCases[] = {
    {"the least value", {-32768}, 1},
    {"the greatest value", {32767}, 1},
    {"zero", {0}, 1},
    {"one digit", {7, -9, 1, 0, -1, 9}, 6},
    {"two digits", {10, -10, 99, -99, 42, 50}, 6},
    {"three digits", {100, -100, 999, -999, 360, 639}, 6},
    {"four digits", {1000, -1000, 9999, -9999, 1001, 4096}, 6},
    {"five digits", {10000, -10000, 32767, -32767, 10099, 20100}, 6},
    {"lengths in turn", {-32768, 5, -60, 700, -8000, 32000}, 6},
};

// The longest name a name's storage holds, and the longest a token gives.
const std::string LongestStored(NameCapacity - 1, 'W');
const std::string LongestToken(MaxTokenLength, 'n');

const char* const Names[] = {"A", "x1", LongestToken.c_str(), LongestStored.c_str(), "", nullptr};

TEST(TraceLine, EveryKindIsItsFormatWithItsFieldsInOrder) {
    constexpr unsigned char Untouched = 0xA5;
    for (int kind = 0; kind < EventKindCount; ++kind) {
        for (const ValueCase& values : ValueCases) {
            for (const char* name : Names) {
                SCOPED_TRACE(std::string(EventNames[kind]) + ", " + values.what + ", name " +
                             (name != nullptr ? "'" + std::string(name) + "'" : "none"));
                const Event event = filled_event(kind, values.values, values.count, name);
                char room[2 * TraceLineCapacity];
                std::memset(room, Untouched, sizeof room);
                const std::size_t length = format_trace_line(event, room);
                EXPECT_EQ(std::string(room, length), line_as_format_reads(event));
                bool beyond_untouched = true;
                for (std::size_t i = TraceLineCapacity; i < sizeof room; ++i)
                    beyond_untouched = beyond_untouched && static_cast<unsigned char>(room[i]) == Untouched;
                EXPECT_TRUE(beyond_untouched) << "written beyond the room of a line";
            }
        }
    }
}

TEST(TraceLine, LinesFollowOneAnotherInOneRoom) {
    // Each line must survive the one written after it, which starts where
    // it ends.
    const Value values[] = {-32768, 3, 32767};
    std::string expected;
    char room[64 * TraceLineCapacity];
    char* next = room;
    for (int kind = 0; kind < EventKindCount; ++kind) {
        const Event event = filled_event(kind, values, 3, LongestStored.c_str());
        expected += line_as_format_reads(event);
        next += format_trace_line(event, next);
    }
    EXPECT_EQ(std::string(room, static_cast<std::size_t>(next - room)), expected);
}

TEST(TraceLine, AByteThatNamesNoKindGivesNoLine) {
    for (int byte : {EventKindCount, 100, 255}) {
        Event event{};
        event.kind = static_cast<EventKind>(byte);
        char room[TraceLineCapacity];
        EXPECT_EQ(format_trace_line(event, room), 0u) << "kind byte " << byte;
    }
}

}  // namespace
