// The tables and the field walks generated from the list of events.
#include "core/events.h"

namespace kospel {

// Every table and switch here expands KOSPEL_EVENTS with a row macro of its own, so entries follow
// the order of the rows and EventKind can index the tables. The two walks read the same rows, each
// passing KOSPEL_FIELD_NONE for the sort of field it leaves out.
const char* const EventFormats[EventKindCount] = {
#define KOSPEL_EVENT_FORMAT(kind, member, draws, ink, format, fields) format,
    KOSPEL_EVENTS(KOSPEL_EVENT_FORMAT, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_FORMAT
};

const char* const EventNames[EventKindCount] = {
#define KOSPEL_EVENT_NAME(kind, member, draws, ink, format, fields) #kind,
    KOSPEL_EVENTS(KOSPEL_EVENT_NAME, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_NAME
};

const char* const EventMembers[EventKindCount] = {
#define KOSPEL_EVENT_MEMBER_NAME(kind, member, draws, ink, format, fields) #member,
    KOSPEL_EVENTS(KOSPEL_EVENT_MEMBER_NAME, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_MEMBER_NAME
};

// Writes only as many elements of out as it returns: an Added event with operand 3 and value 10
// gives 3, 10 and returns 2, its name skipped.
int event_numbers(const Event& event, Value out[MaxEventNumbers]) {
    int count = 0;
    switch (event.kind) {
#define KOSPEL_NUMBER_OUT(field) out[count++] = fields.field;
// The parameter is field_list because the local must keep the name fields, which KOSPEL_NUMBER_OUT
// reads; a row without numbers leaves that local unused.
#define KOSPEL_EVENT_NUMBERS(kind, member, draws, ink, format, field_list) \
    case EventKind::kind: {                                                \
        [[maybe_unused]] const auto& fields = event.member;                \
        field_list break;                                                  \
    }
        KOSPEL_EVENTS(KOSPEL_EVENT_NUMBERS, KOSPEL_NUMBER_OUT, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_NUMBERS
#undef KOSPEL_NUMBER_OUT
    }
    return count;
}

// A kind with a NAME field returns from inside its case; one without, such as Cls, breaks out to
// the nullptr.
const char* event_name(const Event& event) {
    switch (event.kind) {
#define KOSPEL_NAME_OUT(field) return fields.field;
#define KOSPEL_EVENT_NAME_FIELD(kind, member, draws, ink, format, field_list) \
    case EventKind::kind: {                                                   \
        [[maybe_unused]] const auto& fields = event.member;                   \
        field_list break;                                                     \
    }
        KOSPEL_EVENTS(KOSPEL_EVENT_NAME_FIELD, KOSPEL_FIELD_NONE, KOSPEL_NAME_OUT)
#undef KOSPEL_EVENT_NAME_FIELD
#undef KOSPEL_NAME_OUT
    }
    return nullptr;
}

}  // namespace kospel
