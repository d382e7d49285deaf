// The first run of a place of the text: the action read token by token, as
// the language defines it, and decoded into its step as it goes. The
// structure of loops and conditionals is found in the text each time it is
// needed, by passing over tokens forward and, at the end of a loop body,
// searching backward; a step keeps where such a search ended.
#include <cstdint>

#include "core/actions.h"
#include "core/name_tables.h"
#include "core/operands.h"
#include "core/token_reader.h"

namespace kospel {

namespace {

// Whether a pass or search met the end of the text.
enum class Pass { Done, TextEnded };

// From the current token on, until a token that begins with '?' has been read.
Pass search_question_mark(Run& run) {
    while (token_first_char(run) != '?') {
        if (!read_token(run)) return Pass::TextEnded;
    }
    return Pass::Done;
}

// The one-character token of an opener, '(' or '{', that is never closed:
// the place an error about the missing closer points at.
SourceSpan opener_span(int16_t start) { return SourceSpan{start, static_cast<int16_t>(start + 1)}; }

// Reads tokens until the open/close pair balances, starting at a depth of 1;
// the closing token is consumed.
Pass pass_over_balanced(Run& run, char open, char close) {
    int depth = 1;
    while (depth > 0) {
        if (!read_token(run)) return Pass::TextEnded;
        if (token_first_char(run) == open) ++depth;
        else if (token_first_char(run) == close) --depth;
    }
    return Pass::Done;
}

// A false conditional: reads on from the current token until a '!' outside
// nested conditionals has been read, passing over those conditionals whole.
Pass pass_to_else(Run& run) {
    for (;;) {
        if (token_first_char(run) == '!') return Pass::Done;
        if (token_first_char(run) == '(') {
            const int16_t opener = run.reading.token_start;
            if (pass_over_balanced(run, '(', ')') == Pass::TextEnded)
                fatal_error_at(Messages::ConditionNesting, opener_span(opener));
        }
        if (!read_token(run)) return Pass::TextEnded;
    }
}

// The reads between a count of the budget before and the count now.
uint16_t reads_since(const Run& run, uint64_t tokens_before) {
    return static_cast<uint16_t>(tokens_before - run.tokens_left);
}

Flow read_name(Run& run, Step& step) {
    if (find_command(run)) {
        const CommandEntry& row = run.commands[run.command_index];
        CommandStep command{row.handler, Operands{-1, {0, 0}}, 1, static_cast<uint8_t>(run.command_index)};
        int numbers = 0;
        for (const char* letter = row.operands; *letter != '\0'; ++letter, ++command.tokens) {
            if (*letter == 'n') {
                command.operands.slots[numbers++] = read_operand(run);
                continue;
            }
            // The text has ended where the variable's name is due: the
            // command does nothing at all.
            if (!read_token(run)) return Flow::Go;
            int entry = find_variable(run);
            if (entry < 0) {
                if (row.missing_variable != nullptr) fatal_error_with_name(run, row.missing_variable, run.TokenBuffer);
                entry = create_variable(run);
            }
            command.operands.variable = static_cast<int16_t>(entry);
        }
        step.kind = row.waits ? StepKind::Wait : command_step_kind(row.arithmetic);
        step.reading = run.reading;
        step.command = command;
        run_command(run, command);
        return row.waits ? Flow::Waiting : Flow::Go;
    }
    const int entry = find_subroutine(run);
    if (entry < 0) fatal_error_with_name(run, Messages::CommandNotFound, run.TokenBuffer);
    step.kind = StepKind::Call;
    step.reading = run.reading;
    step.subroutine = static_cast<int16_t>(entry);
    run_call(run, entry);
    return Flow::Go;
}

// A '(' or a '{' just read, the loop's header started: its condition read
// and decoded, then the branch it takes.
void read_condition_step(Run& run, Step& step, StepKind kind) {
    const Reading opener = run.reading;
    const Condition condition = read_condition(run);
    step.kind = kind;
    step.reading = opener;
    step.condition = ConditionStep{.slots = {condition.first, condition.second},
                                   .holds = condition.holds,
                                   .known = 0,
                                   .after_second = run.reading,
                                   .then_branch = {},
                                   .else_branch = {}};
    read_branch(run, step, condition_holds(run, condition.first, condition.second, condition.holds));
}

// A '}' just read: the reading goes back to the '{' that balances it, so that
// the next read returns the loop's header. The search runs over characters:
// back to the nearest '}', then to the '{' where the braces balance, wherever
// they stand in a token.
void read_loop_end(Run& run, Step& step) {
    end_loop_body(run);
    const char* text = loaded(run).SourceBuffer;
    int index = run.reading.position - 1;
    while (index >= 0 && text[index] != '}') --index;
    int depth = 1;
    while (depth > 0) {
        --index;
        if (index < 0) fatal_error(run, Messages::MismatchedClosingBrace);
        if (text[index] == '{') --depth;
        else if (text[index] == '}') ++depth;
    }
    step.kind = StepKind::LoopEnd;
    step.reading = run.reading;
    step.header = static_cast<int16_t>(index);
    run.reading.position = static_cast<int16_t>(index);
}

}  // namespace

void read_branch(Run& run, Step& step, bool holds) {
    const uint64_t before = run.tokens_left;
    const bool loop = step.kind == StepKind::LoopHeader;
    ConditionStep& condition = step.condition;
    if (holds) {
        // A conditional's text must go on to its '?'; a loop's may end there.
        if (search_question_mark(run) == Pass::TextEnded && !loop)
            fatal_error_at(Messages::IncompleteConditionalStatement, opener_span(run.reading.action_start));
        condition.then_branch = Branch{run.reading, reads_since(run, before)};
        condition.known |= ThenKnown;
        return;
    }
    // A false conditional's text may end before its '!'; a false loop's
    // must go on to the '}' of its body.
    if (loop) {
        if (pass_over_balanced(run, '{', '}') == Pass::TextEnded)
            fatal_error_at(Messages::BraceMismatch, opener_span(run.reading.action_start));
    } else {
        pass_to_else(run);
    }
    condition.else_branch = Branch{run.reading, reads_since(run, before)};
    condition.known |= ElseKnown;
}

Flow read_action(Run& run) {
    Step& step = run.steps[run.reading.position];
    if (!read_token(run)) {
        step.kind = StepKind::End;
        return Flow::Finished;
    }
    run.reading.action_start = run.reading.token_start;
    switch (token_first_char(run)) {
    case ';':
        step.kind = StepKind::Return;
        step.reading = run.reading;
        run_return(run);
        return Flow::Go;
    case '(': read_condition_step(run, step, StepKind::Conditional); return Flow::Go;
    case ')':
        step.kind = StepKind::Close;
        step.reading = run.reading;
        return Flow::Go;
    case '!': {
        const Reading bang = run.reading;
        const uint64_t before = run.tokens_left;
        // The text may end inside the else-branch: the run is then over.
        pass_over_balanced(run, '(', ')');
        step.kind = StepKind::Else;
        step.reading = bang;
        step.pass = Branch{run.reading, reads_since(run, before)};
        return Flow::Go;
    }
    case '{':
        start_loop_header(run);
        read_condition_step(run, step, StepKind::LoopHeader);
        return Flow::Go;
    case '}': read_loop_end(run, step); return Flow::Go;
    default: return read_name(run, step);
    }
}

}  // namespace kospel
