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

Value decoded_value(Decoded as, int16_t value) {
    return as == Decoded::Number ? value : State.VariableTable[value].value;
}

bool compare(Value a, Comparison comparison, Value b) {
    switch (comparison) {
    case Comparison::Less: return a < b;
    case Comparison::Greater: return a > b;
    case Comparison::Equal: return a == b;
    case Comparison::NotEqual: return a != b;
    }
    return false;
}

// A condition read from from, about to be evaluated: when it is remembered
// and holds, leaves the reading just behind its '?' as evaluate_condition and
// search_question_mark would, and returns true. Otherwise reads nothing and
// returns false, for the condition to be read token by token.
bool run_condition_step(int from) {
    const ConditionStep& step = Memo.ConditionAt[from];
    if (step.first_as == Decoded::Unknown) return false;
    const Value a = decoded_value(step.first_as, step.first);
    const Value b = decoded_value(step.second_as, step.second);
    if (!compare(a, step.comparison, b) || !spend_tokens(ConditionTokens)) return false;
    if (step.first_as == Decoded::Variable) State.variable_index = step.first;
    if (step.second_as == Decoded::Variable) State.variable_index = step.second;
    take_token_at(step.question_start, step.question_length);
    return true;
}

bool is_operand(const TokenRead& read) {
    return read.length != 0 && (read.as == Decoded::Number || read.as == Decoded::Variable);
}

// After a condition read from from has held and its '?' has been found:
// remembers it when its reads are each remembered and decoded and the '?'
// came right behind it.
void remember_condition(int from) {
    const TokenRead& first = Memo.ReadAt[from];
    if (!is_operand(first)) return;
    const TokenRead& op = Memo.ReadAt[first.start + first.length];
    if (op.length == 0 || op.as != Decoded::Operator) return;
    const TokenRead& second = Memo.ReadAt[op.start + op.length];
    if (!is_operand(second)) return;
    const TokenRead& question = Memo.ReadAt[second.start + second.length];
    if (question.length == 0 || State.SourceBuffer[question.start] != '?') return;
    if (State.position != question.start + question.length) return;
    Memo.ConditionAt[from] =
        ConditionStep{first.as,       second.as,      static_cast<Comparison>(op.value), first.value, second.value,
                      question.start, question.length};
}

// After a command of a variable and an operand has run from its tokens read
// at from: remembers it as a step when the three reads it made are each
// remembered, the variable found and the operand decoded, so that the next
// run from there needs no reading at all.
void remember_step(int from) {
    const TokenRead& name = Memo.ReadAt[from];
    const TokenRead& variable = Memo.ReadAt[name.start + name.length];
    if (variable.length == 0 || variable.as != Decoded::Name) return;
    const TokenRead& operand = Memo.ReadAt[variable.start + variable.length];
    if (operand.length == 0 || (operand.as != Decoded::Number && operand.as != Decoded::Variable)) return;
    if (State.position != operand.start + operand.length) return;
    Memo.StepAt[from] = CommandStep{StepKind::Command, static_cast<uint8_t>(State.command_index),
                                    operand.length,    operand.start,
                                    name.start,        variable.value,
                                    operand.as,        operand.value};
}

void run_name(int from) {
    if (find_command()) {
        const CommandEntry& command = found_command();
        command.handler();
        if (command.decoded != nullptr) remember_step(from);
    } else if (find_subroutine()) {
        call_subroutine();
    } else {
        fatal_error_with_name(Messages::CommandNotFound, State.TokenBuffer);
    }
}

// A remembered step: the state its three reads would leave, then the
// command on its decoded operands.
void run_step(const CommandStep& step) {
    KOSPEL_CHECK_MEMO(Memo.ReadAt[State.position].start == step.name_start);
    State.action_start = step.name_start;
    State.command_index = step.row;
    take_token_at(step.last_start, step.last_length);
    Value operand = step.operand;
    State.variable_index = step.variable;
    if (step.operand_as == Decoded::Variable) {
        State.variable_index = step.operand;
        operand = State.VariableTable[step.operand].value;
    }
    found_command().decoded(step.variable, operand);
}

// A loop's header, its '{' just read: true to go on, false when the text
// has ended where the body was to start.
bool enter_loop() {
    report_event(EventKind::LoopHeader);
    if (State.loop_count != UINT32_MAX) ++State.loop_count;
    const int condition = State.position;
    if (run_condition_step(condition)) return true;
    if (evaluate_condition()) {
        if (search_question_mark() == Pass::TextEnded) return false;
        remember_condition(condition);
    } else {
        int16_t depth = 0;
        if (pass_over_balanced('{', '}', depth) == Pass::TextEnded)
            fatal_error_at(Messages::BraceMismatch, opener_span(State.action_start));
    }
    return true;
}

// A loop body's end, its '}' just read.
void end_loop_body() {
    if (State.loop_count == 0) fatal_error(Messages::MismatchedClosingBrace);
    report_event(EventKind::LoopBodyEnded);
    return_to_loop_header();
}

}  // namespace

void run_program() {
    for (;;) {
        const int from = State.position;
        if (from >= 0 && from <= State.last_index) {
            const CommandStep& step = Memo.StepAt[from];
            if (step.kind == StepKind::Command && spend_tokens(StepTokens)) {
                run_step(step);
                continue;
            }
        }
        if (!read_token()) return;
        State.action_start = State.token_start;
        switch (token_first_char()) {
        case ';':
            if (State.call_depth == 0) fatal_error(Messages::SemicolonOutside);
            report_event(EventKind::SubroutineEnded);
            --State.call_depth;
            State.position = State.CallStack[State.call_depth];
            break;
        case '(': {
            const int condition = State.position;
            if (run_condition_step(condition)) break;
            if (evaluate_condition()) {
                if (search_question_mark() == Pass::TextEnded)
                    fatal_error_at(Messages::IncompleteConditionalStatement, opener_span(State.action_start));
                remember_condition(condition);
            } else {
                if (pass_to_else() == Pass::TextEnded) return;
            }
            break;
        }
        case ')': break;
        case '!':
            if (pass_over_balanced('(', ')', State.skip_depth) == Pass::TextEnded) return;
            break;
        case '{':
            if (!enter_loop()) return;
            break;
        case '}': end_loop_body(); break;
        default: run_name(from); break;
        }
    }
}

}  // namespace kospel
