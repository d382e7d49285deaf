// Where tokens stand in a loaded text, as the page asks to mark them: by the
// token reader's own rule of white space (the six bytes, and no byte above
// 0x7F, which a signed char would make negative), and never beyond the text.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "core/token_reader.h"

using namespace kospel;

namespace {

// The text loaded as the loader leaves it: the characters, then 0, with
// last_index on the last one.
std::unique_ptr<LoadedText> loaded(const char* characters) {
    auto text = std::make_unique<LoadedText>();
    std::memset(text->SourceBuffer, 0, sizeof text->SourceBuffer);
    const std::size_t length = std::strlen(characters);
    std::memcpy(text->SourceBuffer, characters, length);
    text->last_index = static_cast<int16_t>(static_cast<int>(length) - 1);
    return text;
}

}  // namespace

TEST(TokenPlaces, NextTokenSkipsEveryWhiteSpaceByteAndEndsAtTheText) {
    // Six white space bytes (0 to 5), FD (6, 7), two bytes above 0x7F (8, 9),
    // then white space to the end (10 to 12).
    const auto text = loaded(" \t\n\v\f\rFD\x85\xa0 \r\n");
    EXPECT_EQ(token_start_from(*text, 0), 6);
    EXPECT_EQ(token_start_from(*text, 6), 6);
    EXPECT_EQ(token_start_from(*text, 7), 7);
    // Bytes above 0x7F are a token's, not white space.
    EXPECT_EQ(token_start_from(*text, 8), 8);
    EXPECT_EQ(token_start_from(*text, 10), -1);  // only white space left
    EXPECT_EQ(token_start_from(*text, 13), -1);  // behind the text
    EXPECT_EQ(token_start_from(*loaded(""), 0), -1);
}

TEST(TokenPlaces, TokenEndStopsAtWhiteSpaceOrTheTextsEnd) {
    const auto text = loaded("FORWARD 10 \xc3\xa9t\xc3\xa9");
    struct Case {
        int from;
        int end;
    } cases[] = {{0, 7}, {3, 7}, {7, 7}, {8, 10}, {11, 16}, {13, 16}, {-1, -1}, {16, 16}};
    for (const Case& c : cases) EXPECT_EQ(token_end_from(*text, c.from), c.end) << "from " << c.from;
}

TEST(TokenPlaces, TokenStartBeforeFindsTheWholeNameBehindAnIndex) {
    const auto text = loaded("SQUARE\n:DRAW.IT FD 1 ;");
    EXPECT_EQ(token_start_before(*text, 15), 7);  // behind ":DRAW.IT"
    EXPECT_EQ(token_start_before(*text, 6), 0);   // the first token
    EXPECT_EQ(token_start_before(*text, 7), 7);   // just behind white space
    EXPECT_EQ(token_start_before(*text, 0), 0);
}
