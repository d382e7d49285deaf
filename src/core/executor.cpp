// The executor. It keeps no tree and no stack of open loops or conditionals:
// the structure is found again in the text whenever it is needed, by passing
// over tokens forward and, at the end of a loop body, searching backward.
#include "core/executor.h"

#include <cstdint>

#include "core/events.h"
#include "core/fatal_error.h"
#include "core/messages.h"
#include "core/name_tables.h"
#include "core/operands.h"
#include "core/run_state.h"
#include "core/text_memo.h"
#include "core/token_reader.h"

namespace kospel {

namespace {

// Whether a pass or search met the end of the text.
enum class Pass { Done, TextEnded };

// From the current token on, until a token that begins with '?' has been read.
Pass search_question_mark() {
    while (token_first_char() != '?') {
        if (!read_token()) return Pass::TextEnded;
    }
    return Pass::Done;
}

// The one-character token of an opener, '(' or '{', that is never closed:
// the place an error about the missing closer points at.
SourceSpan opener_span(int16_t start) { return SourceSpan{start, static_cast<int16_t>(start + 1)}; }

// Reads tokens until the open/close pair balances, starting at a depth of 1;
// the closing token is consumed.
Pass pass_over_balanced(char open, char close, int16_t& depth) {
    depth = 1;
    while (depth > 0) {
        if (!read_token()) return Pass::TextEnded;
        if (token_first_char() == open) ++depth;
        else if (token_first_char() == close) --depth;
    }
    return Pass::Done;
}

// A false conditional: reads on from the current token until a '!' outside
// nested conditionals has been read, passing over those conditionals whole.
Pass pass_to_else() {
    for (;;) {
        if (token_first_char() == '!') return Pass::Done;
        if (token_first_char() == '(') {
            const int16_t opener = State.token_start;
            if (pass_over_balanced('(', ')', State.skip_depth) == Pass::TextEnded)
                fatal_error_at(Messages::ConditionNesting, opener_span(opener));
        }
        if (!read_token()) return Pass::TextEnded;
    }
}

// At the end of a loop body: moves position back to the '{' that balances
// the '}' just read, so that the next read returns the loop's header.
void return_to_loop_header() {
    int16_t& known = Memo.LoopHeaderAt[State.position];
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
        if (index < 0) fatal_error(Messages::MismatchedClosingBrace);
        if (text[index] == '{') --depth;
        else if (text[index] == '}') ++depth;
    }
    known = static_cast<int16_t>(index + 1);
    State.position = static_cast<int16_t>(index);
}

void call_subroutine() {
    if (State.call_depth == MaxCallDepth) fatal_error(Messages::NestedTooDeeply);
    State.CallStack[State.call_depth] = State.position;
    const SubroutineEntry& entry = State.SubroutineTable[State.subroutine_index];
    Event event = make_event(EventKind::SubroutineStarted);
    event.subroutine_started.subroutine = entry.name;
    report(event);
    State.position = entry.start;
    ++State.call_depth;
}

void run_name() {
    if (find_command()) {
        found_command().handler();
    } else if (find_subroutine()) {
        call_subroutine();
    } else {
        fatal_error_with_name(Messages::CommandNotFound, State.TokenBuffer);
    }
}

}  // namespace

void run_program() {
    while (read_token()) {
        State.action_start = State.token_start;
        switch (token_first_char()) {
        case ';':
            if (State.call_depth == 0) fatal_error(Messages::SemicolonOutside);
            report_event(EventKind::SubroutineEnded);
            --State.call_depth;
            State.position = State.CallStack[State.call_depth];
            break;
        case '(':
            if (evaluate_condition()) {
                if (search_question_mark() == Pass::TextEnded)
                    fatal_error_at(Messages::IncompleteConditionalStatement, opener_span(State.action_start));
            } else {
                if (pass_to_else() == Pass::TextEnded) return;
            }
            break;
        case ')': break;
        case '!':
            if (pass_over_balanced('(', ')', State.skip_depth) == Pass::TextEnded) return;
            break;
        case '{':
            report_event(EventKind::LoopHeader);
            if (State.loop_count != UINT32_MAX) ++State.loop_count;
            if (evaluate_condition()) {
                if (search_question_mark() == Pass::TextEnded) return;
            } else {
                int16_t depth = 0;
                if (pass_over_balanced('{', '}', depth) == Pass::TextEnded)
                    fatal_error_at(Messages::BraceMismatch, opener_span(State.action_start));
            }
            break;
        case '}':
            if (State.loop_count == 0) fatal_error(Messages::MismatchedClosingBrace);
            report_event(EventKind::LoopBodyEnded);
            return_to_loop_header();
            break;
        default: run_name(); break;
        }
    }
}

}  // namespace kospel
