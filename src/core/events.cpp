// Building an Event and handing it to the output.
#include "core/events.h"

#include "core/run_state.h"

void report_event(EventKind kind, std::initializer_list<Value> values, const char* name) {
    Event event{kind, name, 0, {}};
    for (Value v : values) {
        if (event.count == MaxEventValues) break;
        event.values[event.count++] = v;
    }
    State.output->report(event);
}

const char* const EventFormats[EventKindCount] = {
#define KOSPEL_EVENT_FORMAT(name, format) format,
    KOSPEL_EVENTS(KOSPEL_EVENT_FORMAT)
#undef KOSPEL_EVENT_FORMAT
};
