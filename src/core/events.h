// The events a run gives its output, each with named fields. One list gives
// the kinds, their trace lines and their fields; everything else here is
// generated from it, so a new field is one word in one place.
#pragma once

#include <cstdint>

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

#define KOSPEL_FIELD_NONE(field)

enum class EventKind : uint8_t {
#define KOSPEL_EVENT_ENUM(kind, member, format, fields) kind,
    KOSPEL_EVENTS(KOSPEL_EVENT_ENUM, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_ENUM
};

constexpr int EventKindCount = 0
#define KOSPEL_EVENT_COUNT(kind, member, format, fields) +1
    KOSPEL_EVENTS(KOSPEL_EVENT_COUNT, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_COUNT
    ;

// The kinds an output takes are a set of bits, bit k for kind k.
static_assert(EventKindCount <= 64, "a bit for each kind of event");
constexpr uint64_t kind_bit(EventKind kind) { return uint64_t{1} << static_cast<unsigned>(kind); }
constexpr uint64_t EveryKind = ~uint64_t{0};

// One struct of named fields for each kind, which knows its kind, so that a
// handler fills an event by name: emit(run, ForwardEvent{.distance = d, ...}).
#define KOSPEL_FIELD_NUMBER(field) Value field;
#define KOSPEL_FIELD_NAME(field) const char* field;
#define KOSPEL_EVENT_STRUCT(kind_, member, format, fields)  \
    struct kind_##Event {                                   \
        static constexpr EventKind kind = EventKind::kind_; \
        fields                                              \
    };
KOSPEL_EVENTS(KOSPEL_EVENT_STRUCT, KOSPEL_FIELD_NUMBER, KOSPEL_FIELD_NAME)
#undef KOSPEL_EVENT_STRUCT
#undef KOSPEL_FIELD_NUMBER
#undef KOSPEL_FIELD_NAME

// A stretch of the loaded text: from the first character of a command (or of
// the token that opened a loop or ended a subroutine) to the index just behind
// the last character it read.
struct SourceSpan {
    int16_t start;
    int16_t end;
};

struct Event {
    EventKind kind;  // which member below is in use
    // Only for an output that takes places (Output::takes_places); zero for
    // the others, whose events are not worth the copies.
    SourceSpan where;    // the text that gave the event
    TurtleState turtle;  // the turtle once the event's command has done its work
    union {
#define KOSPEL_EVENT_MEMBER(kind, member, format, fields) kind##Event member;
        KOSPEL_EVENTS(KOSPEL_EVENT_MEMBER, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_MEMBER
    };
};

// The event of the given fields, its kind set; place and turtle still zero.
// Only the kind's own member of the union is set: nothing reads another.
#define KOSPEL_EVENT_OF(kind_, member, format, fields)             \
    constexpr Event event_of(const kind_##Event& fields_of_kind) { \
        Event event;                                               \
        event.kind = EventKind::kind_;                             \
        event.where = SourceSpan{0, 0};                            \
        event.turtle = TurtleState{0, 0, 0, 0};                    \
        event.member = fields_of_kind;                             \
        return event;                                              \
    }
KOSPEL_EVENTS(KOSPEL_EVENT_OF, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_OF

// The trace line format of each event, and the names of kinds for tools that
// show events (the page, tests), indexed by EventKind.
extern const char* const EventFormats[EventKindCount];
extern const char* const EventNames[EventKindCount];

// Wide enough for the arc's twelve numbers.
constexpr int MaxEventNumbers = 12;

// The event's NUMBER fields in their order into out, returning how many; and
// its NAME field, or nullptr when it has none. For tools that walk the fields
// in the order of the trace line rather than by name.
int event_numbers(const Event& event, Value out[MaxEventNumbers]);
const char* event_name(const Event& event);

}  // namespace kospel
