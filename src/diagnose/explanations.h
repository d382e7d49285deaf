// The sentences for a learner that stand beside a diagnostic's exact message:
// one row each, its id (stable, the key of its translations in the page's
// catalogues) and its English template in ICU MessageFormat, with named
// placeholders such as {name} and the plural and select forms, so that the
// page's catalogues can say the same in other languages with their own
// grammar. kospel_tables prints the rows for the tools outside C++.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnose/analysis.h"

namespace kospel {

// ORDER EXPLANATIONS: one row an explanation: its name in the code, its id,
// its English template. In the templates a quote mark starts literal text
// where a brace would otherwise open a placeholder: '{' is a brace.
#define KOSPEL_EXPLANATIONS(EXPLANATION)                                                                              \
    EXPLANATION(DidYouMean, "did-you-mean", "Did you mean {name}?")                                                   \
    EXPLANATION(GluedNumber, "glued-number",                                                                          \
                "Did you mean {command} {number}? A command and its number need a space between them.")               \
    EXPLANATION(TokensNeedSpaces, "tokens-need-spaces",                                                               \
                "Tokens need spaces between them: `{token}` is read as one token. Write `{spaced}`.")                 \
    EXPLANATION(CommandAsOperand, "command-as-operand",                                                               \
                "{command} needs {operands, select, n {a number} v {a variable} nn {two numbers} "                    \
                "vn {a variable and a number} other {its operands}} here; {name} was read as "                        \
                "{position, select, first {its first operand} second {its second operand} variable {its variable} "   \
                "other {its number}}.")                                                                               \
    EXPLANATION(CommandWhereNumberDue, "command-where-number-due", "{name} is a command, but a number was due here.") \
    EXPLANATION(SubroutineAsVariable, "subroutine-as-variable",                                                       \
                "{name} is a subroutine, not a variable: a subroutine is called on its own, where a command may "     \
                "stand.")                                                                                             \
    EXPLANATION(DefinitionsFirst, "definitions-first",                                                                \
                "`:` starts a definition; definitions come before the main program.")                                 \
    EXPLANATION(DefinedAfterMain, "defined-after-main",                                                               \
                "{name} is defined on line {line}, after the main program has begun: `:` starts a definition; "       \
                "definitions come before the main program.")                                                          \
    EXPLANATION(ColourName, "colour-name", "Colours are numbers from 0 to 15: {name} is {number}.")                   \
    EXPLANATION(OperandTooMany, "operand-too-many",                                                                   \
                "One number too many: {command} takes "                                                               \
                "{count, plural, =0 {no numbers} one {one} other {#}}.")                                              \
    EXPLANATION(EndlessLoop, "endless-loop",                                                                          \
                "The loop on line {line}, column {column} was still going round after {steps} steps, so the "         \
                "run was stopped there.")                                                                             \
    EXPLANATION(StepsSpent, "steps-spent",                                                                            \
                "The run was stopped after {steps} steps, before its end: nothing is said of what comes after.")      \
    EXPLANATION(VariableStays, "variable-stays", "{name} stays {value}: does the loop change it?")                    \
    EXPLANATION(CountWraps, "count-wraps",                                                                            \
                "{name} went {direction, select, up {past 32767} other {below -32768}} and wrapped round to "         \
                "{value}: values are whole numbers from -32768 to 32767.")                                            \
    EXPLANATION(LoopNeverClosedRan, "loop-never-closed-ran",                                                          \
                "Your `'{'` on line {line} is never closed with `'}'`: the loop ran once and the program ended "      \
                "there.")                                                                                             \
    EXPLANATION(LoopNeverClosed, "loop-never-closed",                                                                 \
                "Your `'{'` on line {line} is never closed with `'}'`: when its condition is true, the loop "         \
                "runs once and the program ends there.")                                                              \
    EXPLANATION(ConditionalNeverClosed, "conditional-never-closed",                                                   \
                "Your `{opener}` on line {line} is never closed with `)`: the program may end quietly inside "        \
                "it.")                                                                                                \
    EXPLANATION(ConditionalWithoutElse, "conditional-without-else",                                                   \
                "Your `(` on line {line} has no `!` before its `)`: when the condition is false, the run "            \
                "passes over everything up to the next `!`. Write `! )` for an empty else part.")                     \
    EXPLANATION(ByteOrderMark, "byte-order-mark",                                                                     \
                "The file starts with a byte-order mark, which the language does not accept: save it without "        \
                "one.")                                                                                               \
    EXPLANATION(EmptyProgram, "empty-program", "The program is empty: write its actions, such as FORWARD 50.")        \
    EXPLANATION(NoMainProgram, "no-main-program",                                                                     \
                "The program has definitions but no main program: after the last `;` write the actions that "         \
                "call them.")

enum class ExplanationKind : uint8_t {
#define KOSPEL_EXPLANATION_ENUM(kind, id, text) kind,
    KOSPEL_EXPLANATIONS(KOSPEL_EXPLANATION_ENUM)
#undef KOSPEL_EXPLANATION_ENUM
};

constexpr int ExplanationKindCount = 0
#define KOSPEL_EXPLANATION_COUNT(kind, id, text) +1
    KOSPEL_EXPLANATIONS(KOSPEL_EXPLANATION_COUNT)
#undef KOSPEL_EXPLANATION_COUNT
    ;

struct ExplanationRow {
    const char* id;
    const char* english;  // the template
};
extern const ExplanationRow ExplanationRows[ExplanationKindCount];

using ExplanationArgs = std::vector<std::pair<std::string, std::string>>;

// The explanation of this row with these values of its placeholders.
Explanation explain(ExplanationKind kind, ExplanationArgs args);

// Formats an ICU MessageFormat template with named arguments: {name}, and
// {name, plural, =0 {...} one {...} other {...}} (# the number) and {name,
// select, key {...} other {...}}, quoting as ICU does ('{' a literal brace,
// '' a quote mark). An argument with no value is left as its name in braces.
std::string format_message(std::string_view pattern, const ExplanationArgs& args);

}  // namespace kospel
