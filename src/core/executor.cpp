// The executor. It keeps no tree and no stack of open loops or conditionals:
// the structure is found again in the text whenever it is needed, by passing
// over tokens forward and, at the end of a loop body, searching backward.
#include "core/executor.h"

#include <cstdint>

#include "commands/command_table.h"
#include "core/events.h"
#include "core/name_tables.h"
#include "core/operands.h"
#include "core/run_state.h"
#include "core/token_reader.h"
#include "frame/fatal_error.h"

namespace {

// Whether a pass or search met the end of the text.
enum class Pass { Done, TextEnded };

char token_class() { return State.TokenBuffer[0]; }

// From the current token on, until a token that begins with '?' has been read.
Pass search_question_mark() {
    while (token_class() != '?') {
        if (!read_token()) return Pass::TextEnded;
    }
    return Pass::Done;
}

// Reads tokens until the open/close pair balances, starting at a depth of 1;
// the closing token is consumed.
Pass pass_over_balanced(char open, char close, int16_t& depth) {
    depth = 1;
    while (depth > 0) {
        if (!read_token()) return Pass::TextEnded;
        if (token_class() == open) ++depth;
        else if (token_class() == close) --depth;
    }
    return Pass::Done;
}

// A false conditional: from the current token on, until a '!' outside nested
// conditionals has been read.
Pass search_else() {
    for (;;) {
        if (token_class() == '!') return Pass::Done;
        if (token_class() == '(' && pass_over_balanced('(', ')', State.skip_depth) == Pass::TextEnded)
            fatal_error("Condition nesting error");
        if (!read_token()) return Pass::TextEnded;
    }
}

// At the end of a loop body: moves position back to the '{' that balances
// the '}' just read, so that the next read returns the loop's header.
void return_to_loop_header() {
    int16_t& known = State.LoopHeaderAt[State.position];
    if (known != 0) {
        State.position = static_cast<int16_t>(known - 1);
        return;
    }
    const char* text = State.SourceBuffer;
    int index = State.position - 1;
    while (index >= 0 && text[index] != '}') --index;
    int depth = 1;
    while (depth > 0) {
        --index;
        if (index < 0) fatal_error("Mismatched closing brace");
        if (text[index] == '{') --depth;
        else if (text[index] == '}') ++depth;
    }
    known = static_cast<int16_t>(index + 1);
    State.position = static_cast<int16_t>(index);
}

void call_subroutine() {
    if (State.call_depth == MaxCallDepth) fatal_error("Subroutines nested too deeply");
    State.CallStack[State.call_depth] = State.position;
    const SubroutineEntry& entry = State.SubroutineTable[State.subroutine_index];
    report_event(EventKind::SubroutineStarted, {}, entry.name);
    State.position = entry.start;
    ++State.call_depth;
}

void run_name() {
    if (find_command()) {
        CommandTable[State.command_index].handler();
    } else if (find_subroutine()) {
        call_subroutine();
    } else {
        fatal_error_with_name("Command '%s' not found", State.TokenBuffer);
    }
}

}  // namespace

void run_program() {
    while (read_token()) {
        switch (token_class()) {
        case ';':
            if (State.call_depth == 0) fatal_error("';' found outside subroutine");
            report_event(EventKind::SubroutineEnded, {});
            --State.call_depth;
            State.position = State.CallStack[State.call_depth];
            break;
        case '(':
            if (evaluate_condition()) {
                if (search_question_mark() == Pass::TextEnded) fatal_error("Incomplete conditional statement");
            } else {
                if (search_else() == Pass::TextEnded) return;
            }
            break;
        case ')':
            break;
        case '!':
            if (pass_over_balanced('(', ')', State.skip_depth) == Pass::TextEnded) return;
            break;
        case '{':
            report_event(EventKind::LoopHeader, {});
            if (State.loop_count != UINT32_MAX) ++State.loop_count;
            if (evaluate_condition()) {
                if (search_question_mark() == Pass::TextEnded) return;
            } else {
                int16_t depth = 0;
                if (pass_over_balanced('{', '}', depth) == Pass::TextEnded) fatal_error("Brace mismatch");
            }
            break;
        case '}':
            if (State.loop_count == 0) fatal_error("Mismatched closing brace");
            report_event(EventKind::LoopBodyEnded, {});
            return_to_loop_header();
            break;
        default:
            run_name();
            break;
        }
    }
}
