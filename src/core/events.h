// The events a run gives its output, each with named fields. One list gives
// the kinds, their trace lines and their fields; everything else here is
// generated from it, so a new field is one word in one place.
#pragma once

#include <cstdint>
#include <iterator>

#include "core/values.h"

namespace kospel {

// ORDER EVENTS: each row is an event: its kind, the member of Event that holds
// its fields, how it draws and in which ink (see Draws and Ink below), its
// trace line, and its fields. NUMBER fields fill the line's %d in the order
// given, and any beyond them are for outputs that draw; the one NAME field, a
// stored variable or subroutine name, fills its %s. A row that draws needs
// its case in paint() (draw/paint.h): without it the build fails.
#define KOSPEL_EVENTS(EVENT, NUMBER, NAME)                                                                             \
    EVENT(Cls, cls, Always, Back, "\nCLS", )                                                                           \
    EVENT(Turn, turn, Never, NoInk, "\nTurn %d", NUMBER(amount))                                                       \
    EVENT(Point, point, Never, NoInk, "\nPoint %d", NUMBER(angle))                                                     \
    EVENT(PenUp, pen_up, Never, NoInk, "\nPenup", )                                                                    \
    EVENT(PenDown, pen_down, Never, NoInk, "\nPendn", )                                                                \
    EVENT(Forward, forward, WithPen, Pen, "\nForward %d",                                                              \
          NUMBER(distance) NUMBER(from_x) NUMBER(from_y) NUMBER(to_x) NUMBER(to_y) NUMBER(pen_down))                   \
    EVENT(GoTo, go_to, WithPen, Pen, "\nGoing to x=%d y=%d",                                                           \
          NUMBER(to_x) NUMBER(to_y) NUMBER(from_x) NUMBER(from_y) NUMBER(pen_down))                                    \
    EVENT(Fg, fg, Setting, NoInk, "\nFG %d", NUMBER(colour))                                                           \
    EVENT(Bg, bg, Always, Back, "\nBG %d", NUMBER(colour))                                                             \
    EVENT(Circle, circle, Always, Pen,                                                                                 \
          "\nCircle centre: x=%d\ty=%d\tradius=%d          \n\tbounds: x1=%d\ty1=%d\tx2=%d\ty2=%d",                    \
          NUMBER(x) NUMBER(y) NUMBER(radius) NUMBER(left) NUMBER(top) NUMBER(right) NUMBER(bottom))                    \
    EVENT(Arc, arc, Always, Pen,                                                                                       \
          "\nArc centre: x=%d\ty=%d\tradius=%d\tdegrees=%d           \n\tbounds: x1=%d\ty1=%d\tx2=%d\ty2=%d"           \
          "          \n\tvectors x3=%d\ty3=%d\tx4=%d\ty4=%d",                                                          \
          NUMBER(x) NUMBER(y) NUMBER(radius) NUMBER(degrees) NUMBER(left) NUMBER(top) NUMBER(right) NUMBER(bottom)     \
              NUMBER(start_x) NUMBER(start_y) NUMBER(end_x) NUMBER(end_y))                                             \
    EVENT(Ellipse, ellipse, Always, Pen,                                                                               \
          "\nEllipse centre: x=%d\ty=%d\txrad=%d\tyrad=%d          \n\tbounds: x1=%d\ty1=%d\tx2=%d\ty2=%d",            \
          NUMBER(x) NUMBER(y) NUMBER(x_radius) NUMBER(y_radius) NUMBER(left) NUMBER(top) NUMBER(right) NUMBER(bottom)) \
    EVENT(WaitStarted, wait_started, Never, NoInk, "\nWaiting for key", )                                              \
    EVENT(WaitEnded, wait_ended, Never, NoInk, "\nWait ended", )                                                       \
    EVENT(Assigned, assigned, Never, NoInk, "\nAssigned '%s' %d", NAME(variable) NUMBER(value))                        \
    EVENT(GotX, got_x, Never, NoInk, "\nGetx set '%s' to %d", NAME(variable) NUMBER(value))                            \
    EVENT(GotY, got_y, Never, NoInk, "\nGety set '%s' to %d", NAME(variable) NUMBER(value))                            \
    EVENT(GotHeading, got_heading, Never, NoInk, "\nGetang set '%s' to %d", NAME(variable) NUMBER(value))              \
    EVENT(Added, added, Never, NoInk, "\nAdded %d to '%s' giving %d", NAME(variable) NUMBER(operand) NUMBER(value))    \
    EVENT(Subtracted, subtracted, Never, NoInk, "\nSubtracted  %d from '%s' giving %d",                                \
          NAME(variable) NUMBER(operand) NUMBER(value))                                                                \
    EVENT(Multiplied, multiplied, Never, NoInk, "\nMultiplied '%s' by %d giving %d",                                   \
          NAME(variable) NUMBER(operand) NUMBER(value))                                                                \
    EVENT(Divided, divided, Never, NoInk, "\nDivided '%s' by %d giving %d",                                            \
          NAME(variable) NUMBER(operand) NUMBER(value))                                                                \
    EVENT(TookMod, took_mod, Never, NoInk, "\nTook mod %d of '%s' giving %d",                                          \
          NAME(variable) NUMBER(operand) NUMBER(value))                                                                \
    EVENT(Raised, raised, Never, NoInk, "\nRaised '%s' to %d power  giving %d",                                        \
          NAME(variable) NUMBER(operand) NUMBER(value))                                                                \
    EVENT(TookRoot, took_root, Never, NoInk, "\nTook root %d of '%s' giving %d",                                       \
          NAME(variable) NUMBER(operand) NUMBER(value))                                                                \
    EVENT(SetRandom, set_random, Never, NoInk, "\nSet '%s' to rand num  %d using limit %d",                            \
          NAME(variable) NUMBER(value) NUMBER(limit))                                                                  \
    EVENT(SubroutineStarted, subroutine_started, Never, NoInk, "\nStarting subroutine '%s'", NAME(subroutine))         \
    EVENT(SubroutineEnded, subroutine_ended, Never, NoInk, "\nEnd of subroutine ", )                                   \
    EVENT(LoopHeader, loop_header, Never, NoInk, "\nStart of while loop", )                                            \
    EVENT(LoopBodyEnded, loop_body_ended, Never, NoInk, "\nEnd of while loop", )

#define KOSPEL_FIELD_NONE(field)

// How an event changes a picture. Every output that draws (the screen, SVG,
// GIF's frames, kospeldiff's record of what each colour painted) asks this
// column rather than a list of its own.
enum class Draws : uint8_t {
    Never,    // no part in a picture: arithmetic, loops, calls, turns
    Setting,  // changes how later events draw but no pixel (FG)
    WithPen,  // pixels only when its pen_down field is set; else the current point moves
    Always,   // pixels every time (CLS, BG, the shapes)
};

// Which colour the pixels an event draws take.
enum class Ink : uint8_t {
    NoInk,  // draws no pixel of its own
    Back,   // the background: CLS covers the screen with it, BG recolours it
    Pen,    // the pen's colour, chosen by FG
};

constexpr Draws EventDraws[] = {
#define KOSPEL_EVENT_DRAWS(kind, member, draws, ink, format, fields) Draws::draws,
    KOSPEL_EVENTS(KOSPEL_EVENT_DRAWS, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_DRAWS
};

constexpr Ink EventInks[] = {
#define KOSPEL_EVENT_INK(kind, member, draws, ink, format, fields) Ink::ink,
    KOSPEL_EVENTS(KOSPEL_EVENT_INK, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_INK
};

// The columns' names for tools outside C++, indexed by the enums.
inline constexpr const char* DrawsNames[] = {"never", "setting", "with_pen", "always"};
inline constexpr const char* InkNames[] = {"none", "background", "pen"};

enum class EventKind : uint8_t {
#define KOSPEL_EVENT_ENUM(kind, member, draws, ink, format, fields) kind,
    KOSPEL_EVENTS(KOSPEL_EVENT_ENUM, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_ENUM
};

constexpr int EventKindCount = 0
#define KOSPEL_EVENT_COUNT(kind, member, draws, ink, format, fields) +1
    KOSPEL_EVENTS(KOSPEL_EVENT_COUNT, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_COUNT
    ;

// The kinds an output takes are a set of bits, bit k for kind k.
static_assert(EventKindCount <= 64, "a bit for each kind of event");
constexpr uint64_t kind_bit(EventKind kind) { return uint64_t{1} << static_cast<unsigned>(kind); }
constexpr uint64_t EveryKind = ~uint64_t{0};

static_assert(std::size(EventDraws) == EventKindCount && std::size(EventInks) == EventKindCount);
constexpr Draws draws_of(EventKind kind) { return EventDraws[static_cast<unsigned>(kind)]; }
constexpr Ink ink_of(EventKind kind) { return EventInks[static_cast<unsigned>(kind)]; }

// An event that draws no pixel has no ink, and one that draws some has one.
static_assert([] {
    for (unsigned kind = 0; kind < EventKindCount; ++kind) {
        const bool pixels = EventDraws[kind] == Draws::WithPen || EventDraws[kind] == Draws::Always;
        if (pixels != (EventInks[kind] != Ink::NoInk)) return false;
    }
    return true;
}());

// The kinds a picture takes (whatever draws or changes how later events
// draw), and of those the kinds whose pixels take the pen's colour.
constexpr uint64_t kinds_where(bool (*test)(EventKind)) {
    uint64_t kinds = 0;
    for (unsigned kind = 0; kind < EventKindCount; ++kind)
        if (test(static_cast<EventKind>(kind))) kinds |= uint64_t{1} << kind;
    return kinds;
}
constexpr uint64_t DrawingKinds = kinds_where([](EventKind kind) { return draws_of(kind) != Draws::Never; });
constexpr uint64_t PixelKinds = kinds_where([](EventKind kind) { return ink_of(kind) != Ink::NoInk; });
constexpr uint64_t PenInkKinds = kinds_where([](EventKind kind) { return ink_of(kind) == Ink::Pen; });

// One struct of named fields for each kind, which knows its kind, so that a
// handler fills an event by name: emit(run, ForwardEvent{.distance = d, ...}).
#define KOSPEL_FIELD_NUMBER(field) Value field;
#define KOSPEL_FIELD_NAME(field) const char* field;
#define KOSPEL_EVENT_STRUCT(kind_, member, draws, ink, format, fields) \
    struct kind_##Event {                                              \
        static constexpr EventKind kind = EventKind::kind_;            \
        fields                                                         \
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
#define KOSPEL_EVENT_MEMBER(kind, member, draws, ink, format, fields) kind##Event member;
        KOSPEL_EVENTS(KOSPEL_EVENT_MEMBER, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_MEMBER
    };
};

// The event of the given fields, its kind set; place and turtle still zero.
// Only the kind's own member of the union is set: nothing reads another.
#define KOSPEL_EVENT_OF(kind_, member, draws, ink, format, fields) \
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

// Whether the event puts pixels on a picture: a line drawn, a figure, BG or
// CLS, each of which counts toward an animation's frame. A row drawn WithPen
// must have a pen_down field, or this does not build.
template <Draws draws, class Fields>
constexpr bool draws_pixels_of(const Fields& fields) {
    if constexpr (draws == Draws::WithPen) return fields.pen_down != 0;
    else return draws == Draws::Always;
}

constexpr bool draws_pixels(const Event& event) {
    switch (event.kind) {
#define KOSPEL_EVENT_PIXELS(kind, member, draws, ink, format, fields) \
    case EventKind::kind: return draws_pixels_of<Draws::draws>(event.member);
        KOSPEL_EVENTS(KOSPEL_EVENT_PIXELS, KOSPEL_FIELD_NONE, KOSPEL_FIELD_NONE)
#undef KOSPEL_EVENT_PIXELS
    }
    return false;
}

// The trace line format of each event, and the names of kinds and of their
// members of Event for tools that show events (the page, tests), indexed by
// EventKind.
extern const char* const EventFormats[EventKindCount];
extern const char* const EventNames[EventKindCount];
extern const char* const EventMembers[EventKindCount];

// Wide enough for the arc's twelve numbers.
constexpr int MaxEventNumbers = 12;

// Each kind's field names, in the order of its row, and which of them is the
// one NAME field: the one list every reader of fields by name (Python's
// events, kospel_tables and through it the page) takes them from.
struct EventField {
    const char* name;  // nullptr ends a kind's fields
    bool is_name;      // the NAME field; the others are numbers, in order
};

// A kind's fields: at most the numbers and the name, and the end.
constexpr int MaxEventFields = MaxEventNumbers + 2;

inline constexpr EventField EventFields[EventKindCount][MaxEventFields] = {
#define KOSPEL_FIELD_NAME_OF_NUMBER(field) EventField{#field, false},
#define KOSPEL_FIELD_NAME_OF_NAME(field) EventField{#field, true},
#define KOSPEL_EVENT_FIELD_NAMES(kind, member, draws, ink, format, fields) {fields EventField{nullptr, false}},
    KOSPEL_EVENTS(KOSPEL_EVENT_FIELD_NAMES, KOSPEL_FIELD_NAME_OF_NUMBER, KOSPEL_FIELD_NAME_OF_NAME)
#undef KOSPEL_EVENT_FIELD_NAMES
#undef KOSPEL_FIELD_NAME_OF_NAME
#undef KOSPEL_FIELD_NAME_OF_NUMBER
};

// The event's NUMBER fields in their order into out, returning how many; and
// its NAME field, or nullptr when it has none. For tools that walk the fields
// in the order of the trace line rather than by name.
int event_numbers(const Event& event, Value out[MaxEventNumbers]);
const char* event_name(const Event& event);

}  // namespace kospel
