// The one narrow layer between the interpreter and what it feeds. The
// interpreter reports every traced event here and asks for the display and the
// keyboard here; a trace, a screen or a browser page each implement it.
#pragma once

#include "core/values.h"

// ORDER EVENTS: each row is an event, the trace line it writes and the values
// that follow the line's own (used by a drawing output only). Values are filled
// in the order of the line's %d fields; %s is the event's name.
#define KOSPEL_EVENTS(X)                                                                            \
    X(Cls, "\nCLS")                                                                                 \
    X(Turn, "\nTurn %d")                                                                            \
    X(Point, "\nPoint %d")                                                                          \
    X(PenUp, "\nPenup")                                                                             \
    X(PenDown, "\nPendn")                                                                           \
    /* then: old x, old y, new x, new y, pen down */                                               \
    X(Forward, "\nForward %d")                                                                      \
    /* then: old x, old y, pen down */                                                              \
    X(GoTo, "\nGoing to x=%d y=%d")                                                                 \
    X(Fg, "\nFG %d")                                                                                \
    X(Bg, "\nBG %d")                                                                                \
    X(Circle, "\nCircle centre: x=%d\ty=%d\tradius=%d          \n\tbounds: x1=%d\ty1=%d\tx2=%d\ty2=%d") \
    X(Arc, "\nArc centre: x=%d\ty=%d\tradius=%d\tdegrees=%d           \n\tbounds: x1=%d\ty1=%d\tx2=%d\ty2=%d          \n\tvectors x3=%d\ty3=%d\tx4=%d\ty4=%d") \
    X(Ellipse, "\nEllipse centre: x=%d\ty=%d\txrad=%d\tyrad=%d          \n\tbounds: x1=%d\ty1=%d\tx2=%d\ty2=%d") \
    X(WaitStarted, "\nWaiting for key")                                                             \
    X(WaitEnded, "\nWait ended")                                                                    \
    X(Assigned, "\nAssigned '%s' %d")                                                               \
    X(GotX, "\nGetx set '%s' to %d")                                                                \
    X(GotY, "\nGety set '%s' to %d")                                                                \
    X(GotHeading, "\nGetang set '%s' to %d")                                                        \
    X(Added, "\nAdded %d to '%s' giving %d")                                                        \
    X(Subtracted, "\nSubtracted  %d from '%s' giving %d")                                           \
    X(Multiplied, "\nMultiplied '%s' by %d giving %d")                                              \
    X(Divided, "\nDivided '%s' by %d giving %d")                                                    \
    X(TookMod, "\nTook mod %d of '%s' giving %d")                                                   \
    X(Raised, "\nRaised '%s' to %d power  giving %d")                                               \
    X(TookRoot, "\nTook root %d of '%s' giving %d")                                                 \
    X(SetRandom, "\nSet '%s' to rand num  %d using limit %d")                                       \
    X(SubroutineStarted, "\nStarting subroutine '%s'")                                              \
    X(SubroutineEnded, "\nEnd of subroutine ")                                                      \
    X(LoopHeader, "\nStart of while loop")                                                          \
    X(LoopBodyEnded, "\nEnd of while loop")

enum class EventKind {
#define KOSPEL_EVENT_ENUM(name, format) name,
    KOSPEL_EVENTS(KOSPEL_EVENT_ENUM)
#undef KOSPEL_EVENT_ENUM
};

constexpr int EventKindCount = 0
#define KOSPEL_EVENT_COUNT(name, format) +1
    KOSPEL_EVENTS(KOSPEL_EVENT_COUNT)
#undef KOSPEL_EVENT_COUNT
    ;

// The trace line format of each event, indexed by EventKind.
extern const char* const EventFormats[EventKindCount];

// Wide enough for the arc's twelve values.
constexpr int MaxEventValues = 12;

struct Event {
    EventKind kind;                // which event
    const char* name;              // stored variable or subroutine name, or nullptr
    int count;                     // values in use
    Value values[MaxEventValues];  // the line's values in order, then extras
};

class Output {
public:
    virtual ~Output() = default;

    // Sets the 640x480 16-colour screen with its blue background and drawing
    // colour 15; false when there is no such screen.
    virtual bool set_up_display() = 0;

    // Returns the display to the state the program started in. Called on an
    // error before the message is written; must be safe to call at any time.
    virtual void restore_display() = 0;

    // One traced event, in the order of the run.
    virtual void report(const Event& event) = 0;

    // Waits for one key (WAIT); a key already pressed is taken at once.
    virtual void wait_for_key() = 0;

    // The normal end of a run, after the main program has run out.
    virtual void finish_run() = 0;

    // Delivers whatever is still held back. Called at the end of every run,
    // normal or not; a failure on the normal path ends the run as an error.
    virtual void close_output() {}
};
