// Reading a program's text for what it uses.
#include "diff/requirements.h"

#include <cstring>
#include <vector>

namespace kospel {

namespace {

// Finds which language features and commands a program's text uses, and turns an exercise's words
// into the same bits. uses_of splits the text at white space, collects the subroutine names
// defined, then walks the tokens again to set bits in a Uses. add_rule sets bits of the same
// layout from a rule's word, and uses_text turns bits back into words. The three must be given the
// same command table, because a command's bit is its row number there.
bool white(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Changes ASCII letters only and does not depend on the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Stops at a row with an empty name, which ends the table, or after 32 rows, so that a row found
// can be shifted into a 32-bit mask.
int command_row(const std::string& token, const CommandEntry* rows) {
    for (int row = 0; row < CommandBits && rows[row].name[0] != '\0'; ++row)
        if (same_name(token, rows[row].name)) return row;
    return -1;
}

struct FeatureName {
    const char* word;
    const char* plural;
    uint32_t feature;
    const char* shown;
};

const FeatureName FeatureNames[] = {
    {"subroutine", "subroutines", SubroutineFeature, "a subroutine"},
    {"loop", "loops", LoopFeature, "a loop"},
    {"conditional", "conditionals", ConditionalFeature, "a conditional"},
};

}  // namespace

Uses uses_of(const char* text, int length, const CommandEntry* rows) {
    std::vector<std::string> tokens;
    for (int i = 0; i < length;) {
        while (i < length && white(text[i])) ++i;
        const int start = i;
        while (i < length && !white(text[i])) ++i;
        if (i > start) tokens.emplace_back(text + start, static_cast<std::size_t>(i - start));
    }
    Uses uses{0, 0};
    std::vector<std::string> defined;
    std::vector<bool> is_definition_name(tokens.size(), false);
    // A pass of its own, so that a call standing before the definition is recognised too. A ':' as
    // the last token has no name after it and defines nothing.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i][0] == ':') {
            defined.push_back(tokens[i + 1]);
            is_definition_name[i + 1] = true;
        }
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        // The name in a definition is not a call; without this, defining a subroutine would count
        // as using it.
        if (is_definition_name[i]) continue;
        const char first = token[0];
        if (first == '{') uses.features |= LoopFeature;
        if (first == '(') uses.features |= ConditionalFeature;
        if (first == '{' || first == '(') {
            // The condition's operands and comparison come before its '?'.
            i += 3;
            continue;
        }
        const int row = command_row(token, rows);
        if (row >= 0) {
            uses.commands |= 1U << row;
            // Each character of operands stands for one token to pass over. The loop's own step
            // then moves past the last of them, and a text that ends early just ends the loop.
            i += std::strlen(rows[row].operands);
            continue;
        }
        for (const std::string& name : defined)
            if (same_name(token, name)) uses.features |= SubroutineFeature;
    }
    return uses;
}

bool add_rule(const std::string& word, const CommandEntry* rows, Uses& into) {
    // Features are tried before commands, so a command with one of these names could not be
    // reached.
    for (const FeatureName& f : FeatureNames) {
        if (same_name(word, f.word) || same_name(word, f.plural)) {
            into.features |= f.feature;
            return true;
        }
    }
    const int row = command_row(word, rows);
    // An unknown word leaves the rules as they were.
    if (row < 0) return false;
    into.commands |= 1U << row;
    return true;
}

std::string uses_text(const Uses& uses, const CommandEntry* rows) {
    std::vector<std::string> parts;
    for (const FeatureName& f : FeatureNames)
        if ((uses.features & f.feature) != 0) parts.emplace_back(f.shown);
    for (int row = 0; row < CommandBits && rows[row].name[0] != '\0'; ++row)
        if ((uses.commands >> row & 1) != 0) parts.emplace_back(rows[row].name);
    std::string text;
    // Three parts read "X, Y and Z" and two "X and Y". The first part is tested first, so a single
    // one gets no joining word.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

}  // namespace kospel
