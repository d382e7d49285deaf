// A program's text as the diagnostics read it: the loaded text of its run
// (comments out, white space reduced) split into tokens as the executor
// splits it, each token's range in the text as given, and the names its
// definitions and variable operands give, as the page's editor finds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/run.h"
#include "diagnose/analysis.h"

namespace kospel {

struct LoadedToken {
    int start;  // index in the loaded text
    int end;    // one past its last character
};

// A definition at the head of the text, by its tokens: its `:` and its `;`
// (the text's token count when it is never closed).
struct Definition {
    int colon;
    int semicolon;
};

class ProgramText {
public:
    // The run must have loaded the text (its origins known) and outlive this.
    ProgramText(std::string_view original, const Run& run);

    std::string_view original() const { return original_; }
    const std::vector<LoadedToken>& tokens() const { return tokens_; }
    std::string_view token_text(int t) const;
    // The token that holds the loaded index, or -1.
    int token_at(int index) const;

    // The range in the text as given of the loaded characters [start, end).
    TextRange range_of(int start, int end) const;
    TextRange token_range(int t) const {
        const LoadedToken& token = tokens_[static_cast<std::size_t>(t)];
        return range_of(token.start, token.end);
    }
    // The range of the whole text's end, where an insertion at the end goes.
    TextRange end_range() const { return TextRange{original_.size(), original_.size()}; }
    TextPlace place_of(std::size_t offset) const;

    // The names that definitions give (behind each `:` of the text) and that
    // commands' variable operands give, each once, as first written.
    const std::vector<std::string>& subroutine_names() const { return subroutines_; }
    const std::vector<std::string>& variable_names() const { return variables_; }
    // The definitions at the head of the text, as the prescan finds them.
    const std::vector<Definition>& definitions() const { return definitions_; }
    // The definition whose body holds the token, or nullptr for the main program.
    const Definition* definition_holding(int t) const;

private:
    std::string_view original_;
    const Run& run_;
    std::vector<LoadedToken> tokens_;
    std::vector<std::string> subroutines_;
    std::vector<std::string> variables_;
    std::vector<Definition> definitions_;
};

// Names are the same without regard to the case of A to Z, and nothing else.
bool same_name(std::string_view a, std::string_view b);
std::string upper_name(std::string_view name);

// The command row of this name, or -1.
int command_row(std::string_view name);

}  // namespace kospel
