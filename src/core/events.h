// The events a run reports to its output, each with named fields. One list
// gives the kinds, their trace lines and their fields; everything else here
// is generated from it, so a new field is one word in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/values.h"

namespace kospel {

// ORDER EVENTS: each row is an event: its kind, the member of Event that holds
// its fields, its trace line, and its fields. NUMBER fields fill the line's %d
// in the order given, and any beyond them are for outputs that draw; the one
// NAME field, a stored variable or subroutine name, fills its %s.
#define KOSPEL_EVENTS(EVENT, NUMBER, NAME)                                                                             \
    EVENT(Cls, cls, "\nCLS", )                                                                                         \
    EVENT(Turn, turn, "\nTurn %d", NUMBER(amount))                                                                     \
    EVENT(Point, point, "\nPoint %d", NUMBER(angle))                                                                   \
    EVENT(PenUp, pen_up, "\nPenup", )                                                                                  \
    EVENT(PenDown, pen_down, "\nPendn", )                                                                              \
    EVENT(Forward, forward, "\nForward %d",                                                                            \
          NUMBER(distance) NUMBER(from_x) NUMBER(from_y) NUMBER(to_x) NUMBER(to_y) NUMBER(pen_down))                   \
    EVENT(GoTo, go_to, "\nGoing to x=%d y=%d",                                                                         \
          NUMBER(to_x) NUMBER(to_y) NUMBER(from_x) NUMBER(from_y) NUMBER(pen_down))                                    \
    EVENT(Fg, fg, "\nFG %d", NUMBER(colour))                                                                           \
    EVENT(Bg, bg, "\nBG %d", NUMBER(colour))                                                                           \
    EVENT(Circle, circle, "\nCircle centre: x=%d\ty=%d\tradius=%d          \n\tbounds: x1=%d\ty1=%d\tx2=%d\ty2=%d",    \
          NUMBER(x) NUMBER(y) NUMBER(radius) NUMBER(left) NUMBER(top) NUMBER(right) NUMBER(bottom))                    \
    EVENT(Arc, arc,                                                                                                    \
          "\nArc centre: x=%d\ty=%d\tradius=%d\tdegrees=%d           \n\tbounds: x1=%d\ty1=%d\tx2=%d\ty2=%d"           \
          "          \n\tvectors x3=%d\ty3=%d\tx4=%d\ty4=%d",                                                          \
          NUMBER(x) NUMBER(y) NUMBER(radius) NUMBER(degrees) NUMBER(left) NUMBER(top) NUMBER(right) NUMBER(bottom)     \
              NUMBER(start_x) NUMBER(start_y) NUMBER(end_x) NUMBER(end_y))                                             \
    EVENT(Ellipse, ellipse,                                                                                            \
          "\nEllipse centre: x=%d\ty=%d\txrad=%d\tyrad=%d          \n\tbounds: x1=%d\ty1=%d\tx2=%d\ty2=%d",            \
          NUMBER(x) NUMBER(y) NUMBER(x_radius) NUMBER(y_radius) NUMBER(left) NUMBER(top) NUMBER(right) NUMBER(bottom)) \
    EVENT(WaitStarted, wait_started, "\nWaiting for key", )                                                            \
    EVENT(WaitEnded, wait_ended, "\nWait ended", )                                                                     \
    EVENT(Assigned, assigned, "\nAssigned '%s' %d", NAME(variable) NUMBER(value))                                      \
    EVENT(GotX, got_x, "\nGetx set '%s' to %d", NAME(variable) NUMBER(value))                                          \
    EVENT(GotY, got_y, "\nGety set '%s' to %d", NAME(variable) NUMBER(value))                                          \
    EVENT(GotHeading, got_heading, "\nGetang set '%s' to %d", NAME(variable) NUMBER(value))                            \
    EVENT(Added, added, "\nAdded %d to '%s' giving %d", NAME(variable) NUMBER(operand) NUMBER(value))                  \
    EVENT(Subtracted, subtracted, "\nSubtracted  %d from '%s' giving %d",                                              \
          NAME(variable) NUMBER(operand) NUMBER(value))                                                                \
    EVENT(Multiplied, multiplied, "\nMultiplied '%s' by %d giving %d", NAME(variable) NUMBER(operand) NUMBER(value))   \
    EVENT(Divided, divided, "\nDivided '%s' by %d giving %d", NAME(variable) NUMBER(operand) NUMBER(value))            \
    EVENT(TookMod, took_mod, "\nTook mod %d of '%s' giving %d", NAME(variable) NUMBER(operand) NUMBER(value))          \
    EVENT(Raised, raised, "\nRaised '%s' to %d power  giving %d", NAME(variable) NUMBER(operand) NUMBER(value))        \
    EVENT(TookRoot, took_root, "\nTook root %d of '%s' giving %d", NAME(variable) NUMBER(operand) NUMBER(value))       \
    EVENT(SetRandom, set_random, "\nSet '%s' to rand num  %d using limit %d",                                          \
          NAME(variable) NUMBER(value) NUMBER(limit))                                                                  \
    EVENT(SubroutineStarted, subroutine_started, "\nStarting subroutine '%s'", NAME(subroutine))                       \
    EVENT(SubroutineEnded, subroutine_ended, "\nEnd of subroutine ", )                                                 \
    EVENT(LoopHeader, loop_header, "\nStart of while loop", )                                                          \
    EVENT(LoopBodyEnded, loop_body_ended, "\nEnd of while loop", )

enum class EventKind : uint8_t {
#define KOSPEL_EVENT_ENUM(kind, member, format, fields) kind,
#define KOSPEL_FIELD_NONE(field)
    KOSPEL_EVENTS(KOSPEL_EVENT_ENUM, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_ENUM
};

constexpr int EventKindCount = 0
#define KOSPEL_EVENT_COUNT(kind, member, format, fields) +1
    KOSPEL_EVENTS(KOSPEL_EVENT_COUNT, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_COUNT
    ;

// One struct of named fields for each kind: ForwardEvent{distance, from_x, ...}.
#define KOSPEL_FIELD_NUMBER(field) Value field;
#define KOSPEL_FIELD_NAME(field) const char* field;
#define KOSPEL_EVENT_STRUCT(kind, member, format, fields) \
    struct kind##Event {                                  \
        fields                                            \
    };
KOSPEL_EVENTS(KOSPEL_EVENT_STRUCT, KOSPEL_FIELD_NUMBER, KOSPEL_FIELD_NAME)
#undef KOSPEL_EVENT_STRUCT

// A stretch of the loaded text: from the first character of a command (or of
// the token that opened a loop or ended a subroutine) to the index just behind
// the last character it read.
struct SourceSpan {
    int16_t start;
    int16_t end;
};

struct Event {
    EventKind kind;      // which member below is in use
    SourceSpan where;    // the text that gave the event
    TurtleState turtle;  // the turtle once the event's command has done its work
    union {
#define KOSPEL_EVENT_MEMBER(kind, member, format, fields) kind##Event member;
        KOSPEL_EVENTS(KOSPEL_EVENT_MEMBER, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_MEMBER
    };
};

#undef KOSPEL_FIELD_NUMBER
#undef KOSPEL_FIELD_NAME

// The trace line format of each event, and the names of kinds and fields for
// tools that show events (the page, tests), indexed by EventKind.
extern const char* const EventFormats[EventKindCount];
extern const char* const EventNames[EventKindCount];

// Wide enough for the arc's twelve numbers.
constexpr int MaxEventNumbers = 12;

// The event's NUMBER fields in their order into out, returning how many; and
// its NAME field, or nullptr when it has none. For outputs that walk the
// fields in the order of the trace line rather than by name.
int event_numbers(const Event& event, Value out[MaxEventNumbers]);
const char* event_name(const Event& event);

// Where each kind's fields lie in an Event, as byte offsets: for an output
// that walks the fields of every event in their order many times (the trace)
// and reads them without a switch over the kinds.
struct EventLayout {
    uint8_t number_count;                     // NUMBER fields
    uint8_t number_offsets[MaxEventNumbers];  // of each, in order
    uint8_t name_offset;                      // of the NAME field; 0 when there is none
};
extern const EventLayout EventLayouts[EventKindCount];

// The NUMBER field or the NAME field at an offset that EventLayouts gives.
inline Value event_number_at(const Event& event, uint8_t offset) {
    Value v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&event) + offset, sizeof v);
    return v;
}
inline const char* event_name_at(const Event& event, uint8_t offset) {
    const char* name;
    std::memcpy(&name, reinterpret_cast<const unsigned char*>(&event) + offset, sizeof name);
    return name;
}

// A new event of the kind, its fields still to be set by the caller.
inline Event make_event(EventKind kind) {
    Event event{};
    event.kind = kind;
    return event;
}

// Completes the event with the current command's text and the turtle as it
// is now, and hands it to the run's output. A command changes the turtle
// before it reports, so that the event shows where its command left it.
void report(Event& event);

// An event without fields, made and reported.
void report_event(EventKind kind);

// Whether the run's output hears events of the kind (see Output::hears):
// where it does not, the event need not be made at all.
bool event_heard(EventKind kind);

}  // namespace kospel
