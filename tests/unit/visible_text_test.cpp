// How a terminal is shown the text of a program: control characters in caret
// notation, C1 controls as their ESC sequences, everything else exact; and a
// long text written in pieces that never cut a character in two.
#include "platform/visible_text.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

using namespace kospel;

namespace {

std::string visible(const std::string& text) {
    std::string out(VisibleGrowth * text.size(), '\0');
    out.resize(make_visible(text.data(), text.size(), out.data()));
    return out;
}

}  // namespace

TEST(VisibleText, ControlsInCaretNotationTheRestExact) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        // (An octal escape takes three digits at most, so a digit may follow.)
        {"Assigned 'A' 5", "Assigned 'A' 5"},
        {"\n\tlayout stays\n", "\n\tlayout stays\n"},
        {"\x1b]0;pwned\x07", "^[]0;pwned^G"},
        {"\033c", "^[c"},
        {std::string("\0\x01\x1f", 3), "^@^A^_"},
        {"\r\x0b\x0c", "^M^K^L"},
        {"\x7f", "^?"},
        // C1 controls in UTF-8, and the same bytes alone.
        {"\302\2332J", "^[[2J"},
        {"\xc2\x80\xc2\x9f", "^[@^[_"},
        {"\23331m", "^[[31m"},
        {"\x85", "^[E"},
        // Valid UTF-8, whose continuation bytes may lie in the C1 range.
        {"\xc3\x9c\xc3\xa9", "\xc3\x9c\xc3\xa9"},
        {"\xe2\x82\xac \xf0\x9f\x90\xa2", "\xe2\x82\xac \xf0\x9f\x90\xa2"},
        {"\xc2\xa0", "\xc2\xa0"},
        // Bytes of no sequence: a C1 one shown, others as they are.
        {"\xe9t\xe9", "\xe9t\xe9"},
        {"\xc3", "\xc3"},
        {"\xe2\x82", "\xe2^[B"},
        {"\xff\xfe", "\xff\xfe"},
    };
    for (const auto& c : cases) EXPECT_EQ(visible(c.text), c.shown) << testing::PrintToString(c.text);
}

TEST(VisibleText, GrowsAtMostThreeTimes) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(5, static_cast<char>(byte));
        EXPECT_LE(visible(text).size(), VisibleGrowth * text.size()) << byte;
    }
}

TEST(VisibleText, PiecesNeverCutACharacter) {
    // Through a pipe, in pieces of 4 bytes: each Ü (2 bytes) and each
    // turtle (4 bytes) must arrive whole, never as stray bytes made visible.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string text = "a\xc3\x9c\xc3\x9c\xf0\x9f\x90\xa2\x1b\xc3\x9c";
    char room[VisibleGrowth * 4];
    ASSERT_TRUE(write_visibly(ends[1], text.data(), text.size(), room, 4));
    close(ends[1]);
    std::string got;
    char buffer[64];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    EXPECT_EQ(got, "a\xc3\x9c\xc3\x9c\xf0\x9f\x90\xa2^[\xc3\x9c");
}
