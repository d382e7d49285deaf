// The protocol's positions from byte offsets and back: UTF-16 code units
// after a tab, an é and a character outside the BMP, the three line ends, and
// positions a client may send past a line's end or inside a pair.
#include <gtest/gtest.h>

#include <string>

#include "lsp/text_positions.h"

namespace kospel {
namespace {

struct PositionCase {
    const char* text;
    std::size_t offset;
    int64_t line;
    int64_t character;
};

// "\tA é😀B": tab 1 unit, é 2 bytes 1 unit, 😀 4 bytes 2 units: B at 6.
constexpr PositionCase Cases[] = {
    {"\tA", 1, 0, 1},
    {"é B", 2, 0, 1},
    {"é B", 3, 0, 2},
    {"\xF0\x9F\x98\x80" "B", 4, 0, 2},
    {"\tA \xC3\xA9\xF0\x9F\x98\x80" "B", 9, 0, 6},
    {"A\nB", 2, 1, 0},
    {"A\r\nB", 3, 1, 0},
    {"A\rB", 2, 1, 0},
    {"A\r\nB", 1, 0, 1},
    {"AB", 99, 0, 2},
    {"A\n", 2, 1, 0},
};

TEST(LspPositions, OffsetsToPositionsAndBack) {
    for (const PositionCase& c : Cases) {
        const std::string text = c.text;
        const LspPosition position = position_of_offset(text, c.offset);
        EXPECT_EQ(position.line, c.line) << text << " @" << c.offset;
        EXPECT_EQ(position.character, c.character) << text << " @" << c.offset;
        EXPECT_EQ(LineIndex(text).position(c.offset).character, c.character) << text << " @" << c.offset;
        EXPECT_EQ(LineIndex(text).position(c.offset).line, c.line) << text << " @" << c.offset;
        // Back again, but for offsets past the end and the CR of a CR LF,
        // which stand for the same position as another offset.
        if (c.offset <= text.size() && !(c.offset == 1 && text == "A\r\nB")) {
            EXPECT_EQ(offset_of_position(text, position), c.offset) << text;
        }
    }
}

TEST(LspPositions, OffsetInsideACharacterCountsAsItsStart) {
    const std::string text = "a\xF0\x9F\x98\x80z";
    for (std::size_t inside = 2; inside <= 4; ++inside) EXPECT_EQ(position_of_offset(text, inside).character, 1);
}

TEST(LspPositions, PositionsOutsideTheTextAreClamped) {
    const std::string text = "AB\ncd\n";
    EXPECT_EQ(offset_of_position(text, {0, 99}), 2u);   // the line's end, before its break
    EXPECT_EQ(offset_of_position(text, {7, 0}), text.size());
    // Inside the surrogate pair of 😀: the character's start.
    EXPECT_EQ(offset_of_position("x\xF0\x9F\x98\x80y", {0, 2}), 1u);
    EXPECT_EQ(offset_of_position("x\xF0\x9F\x98\x80y", {0, 3}), 5u);
}

TEST(LspPositions, LanguagePlacesCountCharactersAndOnlyLineFeeds) {
    // The language's column 3 on line 2 is "B": é is one column, a tab one.
    const std::string text = "x\n\t\xC3\xA9" "B";
    EXPECT_EQ(offset_of_place(text, 2, 3), 5u);
    EXPECT_EQ(position_of_offset(text, offset_of_place(text, 2, 3)).character, 2);
    EXPECT_EQ(offset_of_place(text, 1, 1), 0u);
}

}  // namespace
}  // namespace kospel
