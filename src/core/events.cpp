// Making events and handing them to the output; the tables generated from the
// list of events.
#include "core/events.h"

#include "core/output.h"
#include "core/run_links.h"
#include "core/run_state.h"

namespace kospel {

#define KOSPEL_FIELD_NONE(field)

const char* const EventFormats[EventKindCount] = {
#define KOSPEL_EVENT_FORMAT(kind, member, format, fields) format,
    KOSPEL_EVENTS(KOSPEL_EVENT_FORMAT, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_FORMAT
};

const char* const EventNames[EventKindCount] = {
#define KOSPEL_EVENT_NAME(kind, member, format, fields) #kind,
    KOSPEL_EVENTS(KOSPEL_EVENT_NAME, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_NAME
};

namespace {

// The layout of one kind, computed at compile time from its fields.
template <typename Fields>
struct LayoutBuilder {
    EventLayout layout{};
    std::size_t base;
    constexpr explicit LayoutBuilder(std::size_t member_offset) : base(member_offset) {}
    constexpr void number(std::size_t field_offset) {
        layout.number_offsets[layout.number_count++] = static_cast<uint8_t>(base + field_offset);
    }
    constexpr void name(std::size_t field_offset) { layout.name_offset = static_cast<uint8_t>(base + field_offset); }
};

static_assert(sizeof(Event) < 256, "field offsets are kept in bytes");

}  // namespace

constinit const EventLayout EventLayouts[EventKindCount] = {
#define KOSPEL_LAYOUT_NUMBER(field) builder.number(offsetof(Fields, field));
#define KOSPEL_LAYOUT_NAME(field) builder.name(offsetof(Fields, field));
#define KOSPEL_EVENT_LAYOUT(kind, member, format, fields)       \
    [] {                                                        \
        using Fields = kind##Event;                             \
        LayoutBuilder<Fields> builder(offsetof(Event, member)); \
        fields return builder.layout;                           \
    }(),
    KOSPEL_EVENTS(KOSPEL_EVENT_LAYOUT, KOSPEL_LAYOUT_NUMBER, KOSPEL_LAYOUT_NAME)
#undef KOSPEL_EVENT_LAYOUT
#undef KOSPEL_LAYOUT_NUMBER
#undef KOSPEL_LAYOUT_NAME
};

int event_numbers(const Event& event, Value out[MaxEventNumbers]) {
    int count = 0;
    switch (event.kind) {
#define KOSPEL_NUMBER_OUT(field) out[count++] = fields.field;
#define KOSPEL_EVENT_NUMBERS(kind, member, format, field_list) \
    case EventKind::kind: {                                    \
        [[maybe_unused]] const auto& fields = event.member;    \
        field_list break;                                      \
    }
        KOSPEL_EVENTS(KOSPEL_EVENT_NUMBERS, KOSPEL_NUMBER_OUT, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_NUMBERS
#undef KOSPEL_NUMBER_OUT
    }
    return count;
}

const char* event_name(const Event& event) {
    switch (event.kind) {
#define KOSPEL_NAME_OUT(field) return fields.field;
#define KOSPEL_EVENT_NAME_FIELD(kind, member, format, field_list) \
    case EventKind::kind: {                                       \
        [[maybe_unused]] const auto& fields = event.member;       \
        field_list break;                                         \
    }
        KOSPEL_EVENTS(KOSPEL_EVENT_NAME_FIELD, KOSPEL_FIELD_NONE, KOSPEL_NAME_OUT)
#undef KOSPEL_EVENT_NAME_FIELD
#undef KOSPEL_NAME_OUT
    }
    return nullptr;
}

bool event_heard(EventKind kind) { return Links.output->hears(kind); }

void report(Event& event) {
    if (!Links.output->hears(event.kind)) return;
    event.where = SourceSpan{State.action_start, State.position};
    event.turtle = State.turtle;
    Links.output->report(event);
}

Output& current_output() { return *Links.output; }

void report_maths(MathsReport report) { Links.output->report_maths(report); }

void report_event(EventKind kind) {
    if (!Links.output->hears(kind)) return;
    Event event = make_event(kind);
    report(event);
}

}  // namespace kospel
