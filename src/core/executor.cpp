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

// The outcomes a comparison holds for.
uint8_t holding_outcomes(Comparison comparison) {
    switch (comparison) {
    case Comparison::Less: return OutcomeLess;
    case Comparison::Greater: return OutcomeGreater;
    case Comparison::Equal: return OutcomeEqual;
    case Comparison::NotEqual: return OutcomeLess | OutcomeGreater;
    }
    return 0;
}

// The one outcome of comparing a with b, found without a branch.
unsigned outcome_of(Value a, Value b) { return 1U << (static_cast<unsigned>(a >= b) + static_cast<unsigned>(a > b)); }

// Whether a remembered condition holds now; false for none remembered.
bool condition_holds(const ConditionStep& step) {
    if (step.first_as == Decoded::Unknown) return false;
    const Value a = decoded_value(step.first_as, step.first);
    const Value b = decoded_value(step.second_as, step.second);
    return (step.holds & outcome_of(a, b)) != 0;
}

// The reading a remembered condition that held leaves: just behind its '?',
// as evaluate_condition and search_question_mark would.
void take_condition(const ConditionStep& step) {
    // Taken from the step first, as in run_step.
    const int16_t variable_after = step.variable_after;
    const int16_t question_start = step.question_start;
    const int question_length = step.question_length;
    if (variable_after >= 0) State.variable_index = variable_after;
    pass_token_at(question_start, question_length);
}

// A condition read from from, about to be evaluated: when it is remembered
// and holds, leaves the reading just behind its '?' and returns true.
// Otherwise reads nothing and returns false, for the condition to be read
// token by token.
bool run_condition_step(int from) {
    const ConditionStep& step = Memo.ConditionAt[from];
    if (!condition_holds(step) || !spend_tokens(ConditionTokens)) return false;
    KOSPEL_CHECK_MEMO(step.holds == holding_outcomes(static_cast<Comparison>(
                                        Memo.ReadAt[Memo.ReadAt[from].start + Memo.ReadAt[from].length].value)));
    take_condition(step);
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
    // Reading a variable operand makes it current, the second read last.
    int16_t variable_after = -1;
    if (first.as == Decoded::Variable) variable_after = first.value;
    if (second.as == Decoded::Variable) variable_after = second.value;
    Memo.ConditionAt[from] = ConditionStep{.first_as = first.as,
                                           .second_as = second.as,
                                           .holds = holding_outcomes(static_cast<Comparison>(op.value)),
                                           .question_length = question.length,
                                           .first = first.value,
                                           .second = second.value,
                                           .question_start = question.start,
                                           .variable_after = variable_after};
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
    const int16_t current = operand.as == Decoded::Variable ? operand.value : variable.value;
    Memo.StepAt[from] = CommandStep{.decoded = found_command().decoded,
                                    .kind = StepKind::Command,
                                    .last_length = operand.length,
                                    .operand_as = operand.as,
                                    .token_start = operand.start,
                                    .action_start = name.start,
                                    .command_index = State.command_index,
                                    .variable_index = current,
                                    .variable = variable.value,
                                    .operand = operand.value,
                                    .header = 0};
}

// After a brace read from from by the dispatch and acted on: remembers its
// read as a step. A '}' also remembers where its header is read from, which
// return_to_loop_header has just found.
void remember_brace(int from, StepKind kind, int16_t header) {
    const TokenRead& brace = Memo.ReadAt[from];
    Memo.StepAt[from] = CommandStep{.decoded = nullptr,
                                    .kind = kind,
                                    .last_length = brace.length,
                                    .operand_as = Decoded::Unknown,
                                    .token_start = brace.start,
                                    .action_start = brace.start,
                                    .command_index = 0,
                                    .variable_index = 0,
                                    .variable = 0,
                                    .operand = 0,
                                    .header = header};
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
// command on its decoded operands. Returns the index the reading goes on
// from, which a decoded handler never moves.
int run_step(const CommandStep& remembered) {
    KOSPEL_CHECK_MEMO(Memo.ReadAt[State.position].start == remembered.action_start);
    // A copy: as far as the compiler knows, writing the reading state may
    // change the memo.
    const CommandStep step = remembered;
    const Value operand = step.operand_as == Decoded::Variable ? State.VariableTable[step.operand].value : step.operand;
    const int behind = step.token_start + step.last_length;
    pass_token_at(step.token_start, step.last_length);
    State.action_start = step.action_start;
    State.command_index = step.command_index;
    State.variable_index = step.variable_index;
    step.decoded(step.variable, operand);
    KOSPEL_CHECK_MEMO(State.position == behind);
    return behind;
}

// A remembered brace: the state its read would leave.
void take_brace(const CommandStep& step) {
    KOSPEL_CHECK_MEMO(Memo.ReadAt[State.position].start == step.token_start);
    const int16_t start = step.token_start;
    take_token_at(start, step.last_length);
    State.action_start = start;
}

// A loop's condition read from condition token by token: true to go on,
// false when the text has ended where the body was to start. Kept out of
// line, since a loop's condition runs from its step while it holds.
[[gnu::noinline]] bool read_loop_condition(int condition) {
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

// A loop's header, its '{' just read: true to go on, false when the text
// has ended where the body was to start.
bool enter_loop() {
    report_event(EventKind::LoopHeader);
    if (State.loop_count != UINT32_MAX) ++State.loop_count;
    const int condition = State.position;
    return run_condition_step(condition) || read_loop_condition(condition);
}

// A loop body's end, its '}' just read.
void end_loop_body() {
    if (State.loop_count == 0) fatal_error(Messages::MismatchedClosingBrace);
    report_event(EventKind::LoopBodyEnded);
    return_to_loop_header();
}

// A remembered '{' whose event is heard: its token taken, then the header
// as after its read. Kept out of line, since most outputs do not hear it.
[[gnu::noinline]] bool take_loop_header(int start, int length) {
    take_token_at(start, length);
    return enter_loop();
}

// A remembered '{': the loop's header. Its token is taken into the reading
// only where something may see it, its event or a condition read token by
// token: a condition that runs from its step leaves the reading behind its
// '?', as it would be after the '{'. False when the text has ended where the
// body was to start.
bool run_loop_header(const CommandStep& brace) {
    KOSPEL_CHECK_MEMO(Memo.ReadAt[State.position].start == brace.token_start);
    const int16_t start = brace.token_start;
    const int length = brace.last_length;
    State.action_start = start;
    if (event_heard(EventKind::LoopHeader)) return take_loop_header(start, length);
    if (State.loop_count != UINT32_MAX) ++State.loop_count;
    const int condition = start + length;
    if (run_condition_step(condition)) return true;
    take_token_at(start, length);
    return read_loop_condition(condition);
}

// A remembered '}': back to its header, and the header's '{' run at once
// when it is remembered too. The '}' is taken into the reading only when its
// event is heard: otherwise nothing sees it, since the header's read comes
// next whatever happens. False when the text has ended where the body was to
// start.
bool run_loop_end(const CommandStep& step) {
    const int16_t header = step.header;
    if (event_heard(EventKind::LoopBodyEnded)) {
        take_brace(step);
        report_event(EventKind::LoopBodyEnded);
    }
    KOSPEL_CHECK_MEMO(Memo.LoopHeaderAt[step.token_start + step.last_length] == header + 1);
    State.position = header;
    const CommandStep& brace = Memo.StepAt[header];
    if (brace.kind != StepKind::LoopHeader || !spend_tokens(BraceTokens)) return true;
    return run_loop_header(brace);
}

// A remembered '}' of a loop whose '{' and condition are remembered too, a
// turn of the loop at once when neither brace's event is heard: true when
// the condition holds and the budget has room for the turn's tokens, with
// the reading as the '}', the '{' and the condition would leave it. Nothing
// sees the braces' tokens, so only the condition's is taken. Otherwise does
// nothing and returns false.
bool run_loop_turn(const CommandStep& step) {
    if (event_heard(EventKind::LoopBodyEnded) || event_heard(EventKind::LoopHeader)) return false;
    const CommandStep& brace = Memo.StepAt[step.header];
    if (brace.kind != StepKind::LoopHeader) return false;
    const int16_t start = brace.token_start;
    // A copy, for the same reason as in run_step.
    const ConditionStep condition = Memo.ConditionAt[start + brace.last_length];
    if (!condition_holds(condition) || !spend_tokens(2 * BraceTokens + ConditionTokens)) return false;
    KOSPEL_CHECK_MEMO(Memo.LoopHeaderAt[step.token_start + step.last_length] == step.header + 1);
    KOSPEL_CHECK_MEMO(Memo.ReadAt[step.header].start == start);
    State.action_start = start;
    if (State.loop_count != UINT32_MAX) ++State.loop_count;
    take_condition(condition);
    return true;
}

}  // namespace

void run_program() {
    for (;;) {
        int from = State.position;
        // Reading never goes past the index behind the text, and nothing is
        // remembered there, so a step is looked for without a bounds check.
        KOSPEL_CHECK_MEMO(from >= 0 && from <= State.last_index + 1);
        // Remembered commands one after another, each read from where the
        // one before left the reading.
        while (Memo.StepAt[from].kind == StepKind::Command && spend_tokens(StepTokens))
            from = run_step(Memo.StepAt[from]);
        const CommandStep& step = Memo.StepAt[from];
        if (step.kind == StepKind::LoopEnd) {
            // With no header evaluated yet, the read is the error's.
            if (State.loop_count != 0) {
                if (run_loop_turn(step)) continue;
                if (spend_tokens(BraceTokens)) {
                    if (!run_loop_end(step)) return;
                    continue;
                }
            }
        } else if (step.kind == StepKind::LoopHeader) {
            if (spend_tokens(BraceTokens)) {
                if (!run_loop_header(step)) return;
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
            remember_brace(from, StepKind::LoopHeader, 0);
            if (!enter_loop()) return;
            break;
        case '}':
            end_loop_body();
            remember_brace(from, StepKind::LoopEnd, State.position);
            break;
        default: run_name(from); break;
        }
    }
}

}  // namespace kospel
