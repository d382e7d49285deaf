// Private to the core: what the token reader, the lookups and the loops'
// backward searches found at each index of the loaded text, and what the
// tokens read there decode to, so that a loop's tokens are read, looked up
// and decoded once, not at every turn.
//
// The rule that makes this sound: the text never changes once loaded, and
// only the token reader fills the TokenBuffer and token_start (read_token, or
// take_token_at and pass_token_at for a step, which leave what the step's
// last read would), always with the token that starts at token_start. So a
// lookup keyed by token_start is a lookup of the TokenBuffer, and a read from
// the same index finds the same token. What a token decodes to depends on its
// text alone (a number's value, a comparison) or on a lookup that never
// changes its answer once it has found something: a variable or a subroutine
// found stays found, since their tables only grow and the first match wins;
// a name not found is not remembered, since a later ASSIGN may create it. A
// token may be decoded differently where it is read differently (an operand
// "5" is a number, the variable of ADD 5 1 a name), so each reader takes only
// its own kind of answer.
//
// Who fills what: the token reader fills ReadAt; the operand and name readers
// decode into it; the lookups fill CommandAt, VariableAt and SubroutineAt;
// return_to_loop_header fills LoopHeaderAt; the executor fills StepAt and
// ConditionAt from ReadAt entries that are read and decoded, and only the
// executor's dispatch runs StepAt. A step stands for reads that are each
// remembered, so running it leaves the state they would: the same reading
// position and token_start, action_start, command_index and variable_index,
// the same events, the same token budget. Two things a step may leave out,
// since nothing can see them: the text of its last token in the TokenBuffer
// (pass_token_at), which is looked at only right after a read, in the action
// that read it; and, where their events are not heard, the braces of a
// loop's turn, whose reading the condition's '?' replaces at once.
// Everything here is forgotten when a new text is loaded (take_loaded_text).
// Debug builds check each remembered answer against a fresh search or
// decoding (KOSPEL_CHECK_MEMO), and empty the TokenBuffer where a step leaves
// it out, so that anything looking at it would go wrong in the tests.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>

#include "core/command_entry.h"
#include "core/limits.h"
#include "core/run_state.h"

namespace kospel {

// What a token has been decoded to, once something has used it as that.
enum class Decoded : uint8_t {
    Unknown,   // read, not decoded
    Number,    // an operand's literal; value is its value
    Variable,  // an operand's variable, found; value is its VariableTable entry
    Name,      // a command's variable name, found; value is its VariableTable entry
    Operator,  // a condition's comparison; value is a Comparison
};

enum class Comparison : int16_t { Less, Greater, Equal, NotEqual };

// What a read from some index found: the token's first character and its
// length (0 until it has been read once), and what it decodes to.
struct TokenRead {
    int16_t start;
    uint8_t length;
    Decoded as;
    int16_t value;
};

// What the executor does at an index where it reads a command's name or a
// loop's brace, once it has done it from the tokens there. The executor's
// dispatch is the only reader of StepAt: a token read there always leads to
// the same kind of action, since what a read finds depends on the index alone.
enum class StepKind : uint8_t {
    None,        // nothing remembered
    Command,     // a command of a variable and an operand, decoded whole
    LoopHeader,  // a '{': the loop's header, its condition still to be run
    LoopEnd,     // a '}' whose '{' has been found: back to that header
};

// A command of a variable and an operand is remembered once it has run from
// its three tokens: the name's row and its decoded handler, the variable
// found, the operand decoded. A brace is just its token, and a '}' also where
// its header's '{' is read from. The reading a step stands for ends at its
// last token.
struct CommandStep {
    DecodedHandler decoded;  // Command: the row's decoded handler
    StepKind kind;
    uint8_t last_length;  // the step's last token
    Decoded operand_as;   // Command: Number or Variable
    // What the step leaves in the RunState's fields of the same names, kept
    // in their order there so that they are copied as one.
    int16_t token_start;     // the step's last token
    int16_t action_start;    // the step's first token
    int16_t command_index;   // Command: the command row
    int16_t variable_index;  // Command: the variable, or the operand's when it is one
    int16_t variable;        // Command: the variable's VariableTable entry
    int16_t operand;         // Command: its value or its VariableTable entry
    int16_t header;          // LoopEnd: the index its header's '{' is read from
};

// Tokens a step stands for, as the token budget counts them.
constexpr int StepTokens = 3;
constexpr int BraceTokens = 1;

// The outcomes of comparing a condition's operands, a bit each: a
// comparison holds for the outcomes whose bits it has.
enum Outcome : uint8_t { OutcomeLess = 1, OutcomeEqual = 2, OutcomeGreater = 4 };

// A condition that has held, decoded whole: its two operands, the outcomes
// its comparison holds for, the variable its reads leave current, and the
// '?' token read right behind it, where the body starts.
struct ConditionStep {
    Decoded first_as;  // Number or Variable; Unknown: no step here
    Decoded second_as;
    uint8_t holds;            // the Outcome bits of its comparison
    uint8_t question_length;  // the '?' token
    int16_t first;            // a value or a VariableTable entry, as decoded
    int16_t second;
    int16_t question_start;
    int16_t variable_after;  // variable_index once both are read; -1: as it was
};

// Tokens a condition step stands for: operand, operator, operand, '?'.
constexpr int ConditionTokens = 4;

struct TextMemo {
    // First, so that the executor's dispatch finds a step's fields at small
    // offsets from the entry.
    CommandStep StepAt[SourceCapacity];         // by the index a command's name or a brace is read from
    ConditionStep ConditionAt[SourceCapacity];  // by the index a condition's first operand is read from
    TokenRead ReadAt[SourceCapacity];           // by the index a read starts at: its token
    int16_t LoopHeaderAt[SourceCapacity];       // by the index behind a '}': its '{'
    // Each entry is the answer plus 1; 0 until searched.
    uint8_t CommandAt[SourceCapacity];     // by token_start: find_command's entry
    uint8_t VariableAt[SourceCapacity];    // by token_start: find_variable's entry, once found
    uint8_t SubroutineAt[SourceCapacity];  // by token_start: find_subroutine's entry, once found
};

extern TextMemo Memo;

// Forgets what was remembered about a text of this many characters.
void forget_text_memo(int length);

// read_token, returning what the memo holds about the token read (nullptr
// at the end of the text), for a caller that decodes it.
TokenRead* read_token_entry();

#ifdef NDEBUG
constexpr bool MemoChecked = false;
#define KOSPEL_CHECK_MEMO(condition) ((void)0)
#else
constexpr bool MemoChecked = true;
#define KOSPEL_CHECK_MEMO(condition) assert(condition)
#endif

// Leaves the reading where a read of the token at start would: the token in
// the TokenBuffer, token_start on it, position just behind it. Counts no
// token against the budget.
inline void take_token_at(int start, int length) {
    std::memcpy(State.TokenBuffer, State.SourceBuffer + start, TokenBlock);
    State.TokenBuffer[length] = '\0';
    State.position = static_cast<int16_t>(start + length);
    State.token_start = static_cast<int16_t>(start);
}

// The same for a step's last token, but for the TokenBuffer, which nothing
// looks at before the next read fills it again.
inline void pass_token_at(int start, int length) {
    if constexpr (MemoChecked) State.TokenBuffer[0] = '\0';
    State.position = static_cast<int16_t>(start + length);
    State.token_start = static_cast<int16_t>(start);
}

// Takes count tokens from the token budget and returns true, unless the
// budget would run out within them: then takes none and returns false, and
// the tokens must be read one by one, for the run to stop at the right one.
bool spend_tokens(int count);

}  // namespace kospel
