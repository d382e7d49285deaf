// The run's facts from its events. Every kind is named in the switches below,
// so a new kind of event is a build error here until it is said whether it
// draws or sets a variable.
#include "diagnose/run_facts.h"

#include <cstring>

namespace kospel {

// A move draws only with the pen down, while circles, arcs and ellipses count whatever the pen
// does.
Drawn drawn_by(const Event& event) {
    switch (event.kind) {
    case EventKind::Forward: return event.forward.pen_down != 0 ? Drawn::Line : Drawn::Nothing;
    case EventKind::GoTo: return event.go_to.pen_down != 0 ? Drawn::Line : Drawn::Nothing;
    case EventKind::Circle: return Drawn::Circle;
    case EventKind::Arc: return Drawn::Arc;
    case EventKind::Ellipse: return Drawn::Ellipse;
    case EventKind::Cls:
    case EventKind::Turn:
    case EventKind::Point:
    case EventKind::PenUp:
    case EventKind::PenDown:
    case EventKind::Fg:
    case EventKind::Bg:
    case EventKind::WaitStarted:
    case EventKind::WaitEnded:
    case EventKind::Assigned:
    case EventKind::GotX:
    case EventKind::GotY:
    case EventKind::GotHeading:
    case EventKind::Added:
    case EventKind::Subtracted:
    case EventKind::Multiplied:
    case EventKind::Divided:
    case EventKind::TookMod:
    case EventKind::Raised:
    case EventKind::TookRoot:
    case EventKind::SetRandom:
    case EventKind::SubroutineStarted:
    case EventKind::SubroutineEnded:
    case EventKind::LoopHeader:
    case EventKind::LoopBodyEnded: return Drawn::Nothing;
    }
    // Reached only by a kind outside the enumerators, since each case above returns.
    return Drawn::Nothing;
}

// The histories, the first wrap and the loop bits all read event.where, so places are asked for.
RunFacts::RunFacts() {
    take_places(true);
    // Colours, turns and waits change nothing the facts tell.
    uint64_t kinds = 0;
    // These are the kinds that take acts on. A kind given an effect there belongs in this list
    // too.
    for (const EventKind kind : {EventKind::Forward,
                                 EventKind::GoTo,
                                 EventKind::Circle,
                                 EventKind::Arc,
                                 EventKind::Ellipse,
                                 EventKind::Assigned,
                                 EventKind::GotX,
                                 EventKind::GotY,
                                 EventKind::GotHeading,
                                 EventKind::Added,
                                 EventKind::Subtracted,
                                 EventKind::Multiplied,
                                 EventKind::Divided,
                                 EventKind::TookMod,
                                 EventKind::Raised,
                                 EventKind::TookRoot,
                                 EventKind::SetRandom,
                                 EventKind::SubroutineStarted,
                                 EventKind::SubroutineEnded,
                                 EventKind::LoopHeader})
        kinds |= kind_bit(kind);
    take_only(kinds);
}

// Finds the entry by address, not by spelling: the distance from the start of VariableNames
// divided by NameCapacity, so a pointer two rows in gives 2. A pointer outside the table gives -1.
// run_ starts as null, so watch must come before the first event.
int RunFacts::variable_of(const char* name) const {
    const char* first = run_->VariableNames[0];
    const auto offset = name - first;
    if (offset < 0 || offset >= static_cast<std::ptrdiff_t>(sizeof run_->VariableNames)) return -1;
    return static_cast<int>(offset / static_cast<std::ptrdiff_t>(NameCapacity));
}

// Matches the pointer the event carries with the table's names, as variable_of does, and gives -1
// when no entry has it.
int RunFacts::subroutine_of(const char* name) const {
    for (int i = 0; i < run_->subroutine_count; ++i)
        if (run_->SubroutineTable[i].name == name) return i;
    return -1;
}

void RunFacts::count(DrawnCounts& counts, Drawn drawn) const {
    switch (drawn) {
    case Drawn::Nothing: break;
    case Drawn::Line: ++counts.lines; break;
    case Drawn::Circle: ++counts.circles; break;
    case Drawn::Arc: ++counts.arcs; break;
    case Drawn::Ellipse: ++counts.ellipses; break;
    }
}

// The first setting event of any kind fixes history.first and counts as a change, even when the
// value is 0. Later, an equal value leaves changed_at alone, so loop_headers() minus changed_at
// tells how many headers have run since the last change: changed at 3 and ended at 10 makes 7.
void RunFacts::variable_set(const Event& event, const char* name, Value value) {
    const int v = variable_of(name);
    if (v < 0) return;
    VariableHistory& history = history_[v];
    if (!history.assigned) {
        history.assigned = true;
        history.first = event.where;
        history.changed_at = loop_headers_;
    } else if (history.value != value) {
        history.changed_at = loop_headers_;
    }
    history.value = value;
}

// An arithmetic command's result, whose exact value tells whether it wrapped.
void RunFacts::combined(const Event& event, const char* name, Value value, int64_t exact) {
    const int v = variable_of(name);
    // Only the first wrap is kept. Adding 1 to 32767 has the exact result 32768 but the value
    // -32768; the exact one is greater, so upward is true. Taking 1 from -32768 gives 32767
    // against -32769, so it is false.
    if (v >= 0 && !wrap_.happened && exact != value) wrap_ = Wrap{true, v, event.where, value, exact > value};
    variable_set(event, name, value);
}

// Events that draw are credited and done with at once; the others update the variables, the call
// stack or the loops.
void RunFacts::take(const Event& event) {
    const Drawn drawn = drawn_by(event);
    if (drawn != Drawn::Nothing) {
        count(drawn_, drawn);
        // A drawing counts for each caller on the stack, not just the innermost, which is how
        // nested calls' drawing gets into the outer totals.
        for (int i = 0; i < depth_; ++i) {
            // Each subroutine under way once, however deep its recursion.
            const int s = stack_[i];
            // An unknown subroutine holds its place on the stack as -1 but has no counts to add
            // to.
            if (s < 0) continue;
            bool outer = false;
            // With the stack 0, 1, 0 the third entry is found again at the first, so subroutine 0
            // gets the line once.
            for (int j = 0; j < i; ++j) outer = outer || stack_[j] == s;
            if (!outer) count(calls_[s].drawn, drawn);
        }
        return;
    }
    // The value a variable had before this event, for the wraps.
    const auto before = [this](const char* name) -> int64_t {
        // The history is the only source of the old value, so every event that sets a variable
        // must pass through variable_set, or later wraps would be judged from a stale number. A
        // variable not yet set reads as 0.
        const int v = variable_of(name);
        return v >= 0 ? history_[v].value : 0;
    };
    switch (event.kind) {
    case EventKind::Assigned: variable_set(event, event.assigned.variable, event.assigned.value); break;
    case EventKind::GotX: variable_set(event, event.got_x.variable, event.got_x.value); break;
    case EventKind::GotY: variable_set(event, event.got_y.variable, event.got_y.value); break;
    case EventKind::GotHeading: variable_set(event, event.got_heading.variable, event.got_heading.value); break;
    case EventKind::Added: {
        const AddedEvent& e = event.added;
        // The old value is read while the arguments are evaluated, before combined stores the new
        // one.
        combined(event, e.variable, e.value, before(e.variable) + e.operand);
        break;
    }
    case EventKind::Subtracted: {
        const SubtractedEvent& e = event.subtracted;
        combined(event, e.variable, e.value, before(e.variable) - e.operand);
        break;
    }
    case EventKind::Multiplied: {
        const MultipliedEvent& e = event.multiplied;
        // The product is taken in 64 bits: 300 times 200 is 60000 here, which differs from the
        // wrapped value -5536.
        combined(event, e.variable, e.value, before(e.variable) * e.operand);
        break;
    }
    // From here to SetRandom the result is stored without a wrap check.
    case EventKind::Divided: variable_set(event, event.divided.variable, event.divided.value); break;
    case EventKind::TookMod: variable_set(event, event.took_mod.variable, event.took_mod.value); break;
    case EventKind::Raised: variable_set(event, event.raised.variable, event.raised.value); break;
    case EventKind::TookRoot: variable_set(event, event.took_root.variable, event.took_root.value); break;
    case EventKind::SetRandom: variable_set(event, event.set_random.variable, event.set_random.value); break;
    case EventKind::SubroutineStarted: {
        const int s = subroutine_of(event.subroutine_started.subroutine);
        // stack_ has MaxCallDepth + 1 places, so the last index written is MaxCallDepth. The -1 of
        // an unknown subroutine is pushed too, so that its end pops its own entry.
        if (depth_ <= MaxCallDepth) stack_[depth_++] = s;
        // Counted at the start, so a call that never returns is included.
        if (s >= 0) ++calls_[s].calls;
        break;
    }
    case EventKind::SubroutineEnded:
        if (depth_ > 0) {
            const int s = stack_[--depth_];
            if (s >= 0) {
                calls_[s].returned = true;
                // Each return overwrites the last; in a recursion the outermost call returns last
                // and its turtle remains.
                calls_[s].end = event.turtle;
            }
        }
        break;
    case EventKind::LoopHeader:
        ++loop_headers_;
        // The same bounds as in loop_reached. They also keep out spans with a negative start, and
        // bitset::set would throw on an index past its size.
        if (event.where.start >= 0 && event.where.start < static_cast<int>(SourceCapacity))
            loops_.set(static_cast<std::size_t>(event.where.start));
        break;
    // Forward and GoTo come here only with the pen up, and the three figures have already returned
    // above.
    case EventKind::Forward:
    case EventKind::GoTo:
    case EventKind::Circle:
    case EventKind::Arc:
    case EventKind::Ellipse:
    case EventKind::Cls:
    case EventKind::Turn:
    case EventKind::Point:
    case EventKind::PenUp:
    case EventKind::PenDown:
    case EventKind::Fg:
    case EventKind::Bg:
    case EventKind::WaitStarted:
    case EventKind::WaitEnded:
    case EventKind::LoopBodyEnded: break;
    }
}

}  // namespace kospel
