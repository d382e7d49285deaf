// The program's tokens and names, read from the run's loaded text.
#include "diagnose/program_text.h"

#include <algorithm>

#include "commands/command_table.h"
#include "frame/source_loader.h"
#include "frame/source_place.h"

namespace kospel {
namespace {

// White space here is the space and the bytes 0x09 to 0x0d (tab, line feed, vertical tab, form
// feed, carriage return), without regard to the locale.
bool is_white(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0x20 || (byte >= 0x09 && byte <= 0x0d);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares through same_name, so a later spelling in another case adds nothing and the first one
// stays.
void add_name(std::vector<std::string>& names, std::string_view name) {
    for (const std::string& known : names)
        if (same_name(known, name)) return;
    names.emplace_back(name);
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string upper_name(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = upper(c);
    return out;
}

int command_row(std::string_view name) {
    for (int row = 0; row < CommandCount; ++row)
        if (same_name(CommandTable[row].name, name)) return row;
    return -1;
}

// Three passes that build on each other: the tokens, then the definitions at the head, then the
// names. The views into the run's buffer are never copied, only start and end are kept.
ProgramText::ProgramText(std::string_view original, const Run& run) : original_(original), run_(run) {
    const char* text = run.text.SourceBuffer;
    const int length = run.text.last_index + 1;
    int i = 0;
    while (i < length) {
        while (i < length && is_white(text[i])) ++i;
        // Trailing white space leaves start equal to i and adds no token, so every token has at
        // least one character and front() below is valid. "AB 10" gives [0,2) and [3,5).
        const int start = i;
        while (i < length && !is_white(text[i])) ++i;
        if (i > start) tokens_.push_back(LoadedToken{start, i});
    }
    const int count = static_cast<int>(tokens_.size());
    int head = 0;
    // Only the first character of a token decides here. For ": A X 10 ; Y" the definition is {0,
    // 4}, and token 5, which starts with no colon, ends the loop. Without a closing token, head
    // stops at count.
    while (head < count && token_text(head).front() == ':') {
        const int colon = head++;
        while (head < count && token_text(head).front() != ';') ++head;
        definitions_.push_back(Definition{colon, head});
        ++head;
    }
    for (int t = 0; t < count; ++t) {
        const std::string_view word = token_text(t);
        if (word == ":" && t + 1 < count) {
            // Steps over the name as well, so a subroutine named like a command is not looked up
            // as one.
            add_name(subroutines_, token_text(++t));
            continue;
        }
        const int row = command_row(word);
        if (row < 0) continue;
        // Character k of operands describes the token k + 1 places behind the command, and 'v'
        // marks a variable. The bound on count covers a text that ends before its operands do.
        const std::string_view operands = CommandTable[row].operands;
        for (std::size_t k = 0; k < operands.size() && t + 1 + static_cast<int>(k) < count; ++k)
            if (operands[k] == 'v') add_name(variables_, token_text(t + 1 + static_cast<int>(k)));
    }
}

std::string_view ProgramText::token_text(int t) const {
    const LoadedToken& token = tokens_[static_cast<std::size_t>(t)];
    return std::string_view(run_.text.SourceBuffer + token.start, static_cast<std::size_t>(token.end - token.start));
}

int ProgramText::token_at(int index) const {
    // Tokens are in order and never overlap, so the first one ending past index is the only
    // candidate. With [0,2) and [3,5), index 2 finds the second token, whose start 3 lies beyond
    // it, and gives -1.
    const auto after = std::upper_bound(tokens_.begin(), tokens_.end(), index,
                                        [](int i, const LoadedToken& token) { return i < token.end; });
    if (after == tokens_.end() || after->start > index) return -1;
    return static_cast<int>(after - tokens_.begin());
}

const Definition* ProgramText::definition_holding(int t) const {
    // Both ends are excluded, but the name behind the colon counts as inside. An unclosed
    // definition has semicolon equal to the token count and so holds everything after its colon.
    for (const Definition& d : definitions_)
        if (d.colon < t && t < d.semicolon) return &d;
    return nullptr;
}

TextRange ProgramText::range_of(int start, int end) const {
    const auto offset = [this](int index) {
        // An index with no source offset maps to the end of the original text, and larger offsets
        // are cut to it.
        const int64_t at = source_offset_of(run_, index);
        return at < 0 ? original_.size() : std::min(static_cast<std::size_t>(at), original_.size());
    };
    const std::size_t begin = offset(start);
    if (end <= start) return TextRange{begin, begin};
    // Behind the last character, not at the next one: a comment or white
    // space may stand between them.
    const std::size_t last = offset(end - 1);
    // If the last character came from offset 14, the range ends at 15. The max keeps the end from
    // falling before begin.
    return TextRange{begin, std::max(begin, std::min(last + 1, original_.size()))};
}

TextPlace ProgramText::place_of(std::size_t offset) const {
    const SourcePlace place = source_place_of(reinterpret_cast<const unsigned char*>(original_.data()),
                                              original_.size(), static_cast<int64_t>(offset));
    return TextPlace{static_cast<int>(place.line), static_cast<int>(place.column)};
}

}  // namespace kospel
