// What the executor decodes each place of the text to, the first time it runs
// an action read from there, so that the next time it runs the decoded step
// instead of reading tokens: the one table of steps, owned by the executor.
//
// Why a step may stand for its reads: the text never changes once loaded, so
// a read from the same index finds the same token, and everything a step
// holds depends on its tokens alone (a command's row, a number's value, a
// comparison, where a pass over tokens ends) or on a lookup that never changes
// its answer once it has found something (a variable found stays found at the
// same entry, since the table only grows and the first match wins; the
// subroutines are fixed by the prescan). A name not found is an error, or is
// created by ASSIGN, and is decoded only once it is found; a place whose
// action failed is never decoded. What a step depends on besides (variables'
// values, the call stack, the loop count) it reads when it runs.
//
// What a step leaves: the reading as its reads would leave it (Reading, by
// one assignment), the same token budget spent, command_index where a lookup
// would set it (commands and calls only), the same events, in the same order,
// with the same places. What it may leave out, since nothing can see it: the
// TokenBuffer, which only the action that read a token looks at (a name's
// lookup, a message quoting the token), so a step never fills it. A step
// whose tokens the token budget could not all pay for is not taken: the
// action is read token by token then, and stops at the very token.
#pragma once

#include <cstdint>

#include "core/arithmetic.h"
#include "core/command_entry.h"
#include "core/limits.h"

namespace kospel {

// Where the reader stands. A step restores it whole, so it is one small
// struct copied by assignment: one word, on its own alignment.
struct alignas(8) Reading {
    int16_t position;      // index of the next character to read
    int16_t token_start;   // index of the current token's first character
    int16_t action_start;  // index of the first character of the action being run
};
static_assert(sizeof(Reading) == 8 && alignof(Reading) == 8, "a reading is copied as one word");

// An operand's value is found by its slot: the slots below MaxVariables are
// the variables' values, by their entries; the rest hold the numbers of the
// text, each at NumberSlots plus the index of its token, put there when it
// is decoded. So a step reads any operand the same way.
constexpr int NumberSlots = MaxVariables;
constexpr int ValueSlotCount = NumberSlots + static_cast<int>(SourceCapacity);
constexpr int16_t number_slot(int token_start) { return static_cast<int16_t>(NumberSlots + token_start); }
static_assert(ValueSlotCount <= INT16_MAX, "slots are indices of 16 bits");

enum class StepKind : uint8_t {
    Unknown,      // nothing decoded yet: the action is read token by token
    End,          // the text has run out
    Command,      // a command's name and its operands
    Wait,         // the same, for a command after which the run stops (WAIT)
    Call,         // a subroutine's name
    Return,       // ';'
    Conditional,  // '(' and its condition
    Close,        // ')', which does nothing
    Else,         // '!', and the pass over the else-branch
    LoopHeader,   // '{' and its condition
    LoopEnd,      // '}', and where its header is read from
// A command that is an operation of core/arithmetic.h, a kind an operation in
// its order: a Command that the executor works out itself where the output
// does not take its event.
#define KOSPEL_ARITHMETIC_STEP(operation, event, divides) operation##Command,
    KOSPEL_ARITHMETIC(KOSPEL_ARITHMETIC_STEP)
#undef KOSPEL_ARITHMETIC_STEP
};

// The kind of a command's step, by its row's operation.
constexpr StepKind command_step_kind(Arithmetic operation) {
    if (operation == Arithmetic::None) return StepKind::Command;
    return static_cast<StepKind>(static_cast<int>(StepKind::LoopEnd) + static_cast<int>(operation));
}
static_assert(command_step_kind(Arithmetic::Add) == StepKind::AddCommand, "the operations' kinds in their order");

// Where a pass over tokens ends (to a condition's '?', over an else-branch,
// over a loop body), and the reads it takes. A pass that meets the end of the
// text ends there, behind the text.
struct Branch {
    Reading after;
    uint16_t tokens;
};

// Outcomes of comparing a condition's operands, a bit each: a comparison
// holds for the outcomes whose bits it has.
enum Outcome : uint8_t { OutcomeLess = 1, OutcomeEqual = 2, OutcomeGreater = 4 };

// Which of a condition's two branches have been decoded.
enum BranchKnown : uint8_t { ThenKnown = 1, ElseKnown = 2 };

struct CommandStep {
    CommandHandler handler;
    Operands operands;  // as the handler takes them
    uint8_t tokens;     // the name and the operands
    uint8_t row;        // the command's row, for command_index
};

struct ConditionStep {
    int16_t slots[2];      // the two operands
    uint8_t holds;         // the Outcome bits of the comparison
    uint8_t known;         // BranchKnown bits
    Reading after_second;  // the reading once the second operand is read, where the passes start
    Branch then_branch;    // to the token behind the '?'
    Branch else_branch;    // '(': behind the '!'; '{': behind the body's '}'
};

struct Step {
    StepKind kind;
    // The reading once the step's first token is read: for a command, its
    // last operand; for a '{', the brace, which its event covers.
    Reading reading;
    union {
        CommandStep command;      // Command, Wait, and the operations' kinds
        int16_t subroutine;       // Call: its SubroutineTable entry
        ConditionStep condition;  // Conditional, LoopHeader
        Branch pass;              // Else: to behind the ')' that balances it
        int16_t header;           // LoopEnd: the index of the '{' that balances it
    };
};

// A step for every index a read can start from: the text and the one behind it.
using StepTable = Step[SourceCapacity + 1];

}  // namespace kospel
