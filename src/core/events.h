// Reporting an event from a command handler to the output layer.
#pragma once

#include <initializer_list>

#include "core/output.h"

// The values in the order of the event's trace line, then its extras.
void report_event(EventKind kind, std::initializer_list<Value> values, const char* name = nullptr);
