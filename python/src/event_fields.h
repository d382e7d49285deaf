// The names of each kind's fields, in the order of the list of events, and
// which of them is the one NAME field: what a reader of events needs to make
// a field of each name, generated from the same list as everything else.
#pragma once

#include "core/events.h"

namespace kospel::python {

struct FieldSpec {
    const char* name;  // nullptr ends a kind's fields
    bool is_name;      // the NAME field; the others are numbers, in order
};

// A kind's fields: at most the numbers and the name, and the end.
constexpr int MaxFields = MaxEventNumbers + 2;

inline constexpr FieldSpec EventFields[EventKindCount][MaxFields] = {
#define KOSPEL_PY_NUMBER(field) FieldSpec{#field, false},
#define KOSPEL_PY_NAME(field) FieldSpec{#field, true},
#define KOSPEL_PY_EVENT(kind, member, draws, ink, format, fields) {fields FieldSpec{nullptr, false}},
    KOSPEL_EVENTS(KOSPEL_PY_EVENT, KOSPEL_PY_NUMBER, KOSPEL_PY_NAME)
#undef KOSPEL_PY_EVENT
#undef KOSPEL_PY_NAME
#undef KOSPEL_PY_NUMBER
};

}  // namespace kospel::python
