// A program's text as an editor needs it: every token with its byte range
// and the part it plays (a command, a definition's name, a call, a variable
// set or read, a number, a brace), the comments, the definitions at the head,
// and the partners of braces and parentheses. Read the way the prescan and
// the executor read a text, but forgiving: a text half typed (a comment not
// yet closed, a definition without its `;`) still has an outline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnose/program_text.h"  // same_name, command_row

namespace kospel {

enum class TokenRole : uint8_t {
    Opener,          // the `:` that opens a definition
    SubroutineName,  // the name a definition gives
    Closer,          // the `;` that ends a definition
    Command,         // a command's name
    Call,            // a subroutine's name where it runs
    VariableSet,     // a variable's name where a command sets it
    VariableValue,   // a variable's name that stands for its value
    Number,          // a number where a value is due
    Structure,       // ( ? ! ) { } and a `;` that returns
    Operator,        // a condition's comparison
    PassedOver,      // between a condition and its `?`: read, never acted on
    Unknown,         // a name that is no command and no subroutine
};

struct OutlineToken {
    std::size_t begin;     // byte range in the text, comments inside it included
    std::size_t end;
    TokenRole role;
    int command;           // the CommandTable row, for a Command; -1 otherwise
    int partner;           // for ( ! ) { } ?: the token it pairs with, -1 when none
    int depth;             // loops and conditionals open around it
    bool comment_inside;   // a comment stands inside it (A[x]B is the one token AB)
};

struct OutlineComment {
    std::size_t begin;  // the `[`
    std::size_t end;    // behind the `]`, or the text's end for one never closed
};

struct OutlineDefinition {
    std::string name;  // as written
    int opener;        // token indices; closer -1 while it has none
    int name_token;
    int closer;
};

struct Outline {
    std::vector<OutlineToken> tokens;
    std::vector<OutlineComment> comments;     // in the order of the text
    std::vector<OutlineDefinition> definitions;
    int main_start = 0;                        // the main program's first token (tokens.size() when none)
    std::size_t text_end = 0;                  // where the language stops reading: a Ctrl-Z ends the text
};

Outline outline_text(std::string_view text);

// The name a token spells, comments inside it left out.
std::string token_name(std::string_view text, const OutlineToken& token);

// The definition this name calls, or -1.
int definition_of_name(const Outline& outline, std::string_view name);

// The token whose range holds offset (or ends at it, for a cursor just
// behind a name), or -1.
int token_at(const Outline& outline, std::size_t offset);

}  // namespace kospel
