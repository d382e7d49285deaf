// Every message a run can end with, in one table: the code names them from
// here, and the tools that show or check messages (the manual's check, the
// page) take them from the same table. A %s stands for a quoted name.
#pragma once

namespace kospel {

// Grouped by the phase that raises them.
#define KOSPEL_MESSAGES(MESSAGE)                                                                \
    MESSAGE(FileNotFound, "File '%s' not found")                                                \
    MESSAGE(NoSource, "You must type source into 'kospel.dat' or specify file on command line") \
    MESSAGE(MissingCommentEnd, "Missing ']' in source")                                         \
    MESSAGE(NestedComment, "Comments may not be nested - two '['s found")                       \
    MESSAGE(TooMuchSource, "Too much source code")                                              \
    MESSAGE(NoDisplay, "Must have a VGA")                                                       \
    MESSAGE(TokenTooLong, "Token '%s' too long")                                                \
    MESSAGE(NoActions, "No actions specified")                                                  \
    MESSAGE(DuplicateSubroutine, "Duplicate subroutine name '%s'")                              \
    MESSAGE(TooManySubroutines, "Too many subroutines")                                         \
    MESSAGE(MissingSemicolon, "Missing ';' in '%s'")                                            \
    MESSAGE(CommandNotFound, "Command '%s' not found")                                          \
    MESSAGE(SemicolonOutside, "';' found outside subroutine")                                   \
    MESSAGE(NestedTooDeeply, "Subroutines nested too deeply")                                   \
    MESSAGE(IncompleteConditionalStatement, "Incomplete conditional statement")                 \
    MESSAGE(ConditionNesting, "Condition nesting error")                                        \
    MESSAGE(BraceMismatch, "Brace mismatch")                                                    \
    MESSAGE(MismatchedClosingBrace, "Mismatched closing brace")                                 \
    MESSAGE(RequiresNumber, "%s requires number")                                               \
    MESSAGE(VariableNotFound, "Variable '%s' not found")                                        \
    MESSAGE(IncompleteConditional, "Incomplete conditional")                                    \
    MESSAGE(InvalidOperator, "Invalid operator '%s'")                                           \
    MESSAGE(TooManyVariables, "Too many variables")                                             \
    MESSAGE(VariableNotFoundInGetx, "Variable '%s' not found in getx")                          \
    MESSAGE(VariableNotFoundInGety, "Variable '%s' not found in gety")                          \
    MESSAGE(VariableNotFoundInGetang, "Variable '%s' not found in getang")                      \
    MESSAGE(VariableNotFoundInAdd, "Variable '%s' not found in add")                            \
    MESSAGE(VariableNotFoundInSub, "Variable '%s' not found in sub")                            \
    MESSAGE(VariableNotFoundInMul, "Variable '%s' not found in mul")                            \
    MESSAGE(VariableNotFoundInDiv, "Variable '%s' not found in div")                            \
    MESSAGE(VariableNotFoundInRand, "Variable '%s' not found in rand")                          \
    MESSAGE(DivisionByZero, "Division by zero")                                                 \
    MESSAGE(PowerOutOfRange, "POWN result out of range")                                        \
    MESSAGE(RootOutOfRange, "ROOTN result out of range")                                        \
    MESSAGE(TraceWriteFailed, "Error writing the trace to standard output")                     \
    MESSAGE(ImageWriteFailed, "Cannot write image '%s': %s")                                    \
    MESSAGE(SvgTooLarge, "Too much drawing for an SVG picture (more than 16 MB)")               \
    MESSAGE(AnimationTooLong, "Too much drawing for an animation (more than 10000000 drawing events)")

namespace Messages {
// Turns a row into a named constant: the row for DivisionByZero becomes a const char* reached as
// Messages::DivisionByZero. Being inline, it is one object however many sources include this
// header, and its literal lasts for the whole program, so a FatalError can carry the pointer out
// of a throw. A text with %s is still a raw format here: one %s suits fatal_error_with_name, but
// ImageWriteFailed has two and needs a call that supplies both.
#define KOSPEL_MESSAGE_CONSTANT(name, text) inline constexpr const char* name = text;
// The list takes a macro's name and applies it to each row in order. Rows carry no separator, so
// the macro passed in brings its own: a semicolon here, a comma for the array in messages.cpp,
// nothing for the count below. Each name becomes an identifier in this namespace, so a repeated
// name does not compile, while repeated texts would. A row added to the list needs no other edit
// to gain its constant, its table entry and its place in the count.
KOSPEL_MESSAGES(KOSPEL_MESSAGE_CONSTANT)
#undef KOSPEL_MESSAGE_CONSTANT
}  // namespace Messages

// Each row expands to +1 and its name and text are dropped, so a list of three rows would give 0
// +1 +1 +1 = 3. The sum is a constant expression, which lets it be the bound of MessageTexts; that
// array is filled from the same list, so the two agree. A message's index there is its row,
// counted from 0 at FileNotFound: inserting a row in the middle shifts the index of those after
// it.
constexpr int MessageCount = 0
#define KOSPEL_MESSAGE_COUNT(name, text) +1
    KOSPEL_MESSAGES(KOSPEL_MESSAGE_COUNT)
#undef KOSPEL_MESSAGE_COUNT
    ;

// The table in order, for tools.
extern const char* const MessageTexts[MessageCount];

}  // namespace kospel
