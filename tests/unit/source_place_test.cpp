// Error places in the original text: the loader drops comments and reduces
// white space, yet an error's loaded index must lead back to the byte the
// user wrote; and a fixed seed that makes RAND repeat.
#include "frame/source_place.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "frame/run_sequence.h"
#include "support/ran_text.h"
#include "trace/string_sink.h"
#include "trace/text_sink.h"
#include "trace/trace_output.h"

using namespace kospel;

namespace {

struct Ran {
    RanText ran;
    RunEnd end;
    int64_t offset;  // of the error's first character in the original text
    std::string trace;
    std::string message;
};

Ran run(const std::string& program, const RunOptions& options = RunOptions{}) {
    StringSink sink;
    TraceOutput output(sink, Delivery::Buffered);
    RanText ran = run_text(output, program, options);
    const RunEnd end = ran.end;
    const int64_t offset = source_offset_of(*ran.run, end.where.start);
    std::string message = ran.message();
    return Ran{std::move(ran), end, offset, sink.text, message};
}

SourcePlace place_in(const std::string& text, int64_t offset) {
    return source_place_of(reinterpret_cast<const unsigned char*>(text.data()), text.size(), offset);
}

struct PlaceCase {
    const char* name;
    const char* program;
    const char* message;
    const char* at;  // the text the error is found at: its last occurrence in the program
    int64_t line;
    int64_t column;
};

// Each program puts comments, line ends or white space runs before the
// faulty token, so the loaded index and the original offset differ.
const PlaceCase PlaceCases[] = {
    {"after comments", "[ a first comment\n  over two lines ]\nFORWARD 10 [x] TURN 90\n  TURN Q",
     "Variable 'Q' not found", "Q", 4, 8},
    {"after CR LF line ends", "FORWARD 10\r\n\r\n\t\tFORWARD ZZ", "Variable 'ZZ' not found", "ZZ", 3, 11},
    {"after a UTF-8 comment", "[ \xc3\xa9t\xc3\xa9 ] FORWARD W", "Variable 'W' not found", "W", 1, 17},
    {"a command not known", "FORWARD 1\n\n   JUMP 3", "Command 'JUMP' not found", "JUMP", 3, 4},
    {"a nested comment, at its second [", "FORWARD 1\n[ one\n  [ two ] ]",
     "Comments may not be nested - two '['s found", "[ two", 3, 3},
    {"a comment never closed, at its [", "FORWARD 1\n  [ open\n\n", "Missing ']' in source", "[", 2, 3},
};

TEST(SourcePlace, ErrorsLeadBackToTheOriginalText) {
    for (const PlaceCase& c : PlaceCases) {
        SCOPED_TRACE(c.name);
        const std::string program = c.program;
        const Ran ran = run(program);
        ASSERT_EQ(ran.end.status, 1);
        EXPECT_EQ(ran.message, c.message);
        EXPECT_EQ(ran.offset, static_cast<int64_t>(program.rfind(c.at)));
        const SourcePlace place = place_in(program, ran.offset);
        EXPECT_EQ(place.line, c.line);
        EXPECT_EQ(place.column, c.column);
    }
}

TEST(SourcePlace, EveryLoadedCharacterMapsToItsOwnByte) {
    const std::string program = "A [c]  B\r\n\r\n  C\tD [x]";
    const Ran ran = run(program);
    const LoadedView loaded = loaded_text(*ran.ran.run);
    ASSERT_EQ(std::string(loaded.text, static_cast<std::size_t>(loaded.length)), "A  B\nC\tD ");
    const int64_t expected[] = {0, 1, 5, 7, 8, 14, 15, 16, 17, static_cast<int64_t>(program.size())};
    for (int i = 0; i <= loaded.length; ++i) {
        EXPECT_EQ(source_offset_of(*ran.ran.run, i), expected[i]) << "index " << i;
        if (i < loaded.length && loaded.text[i] != '\n') {
            EXPECT_EQ(program[static_cast<std::size_t>(expected[i])], loaded.text[i]);
        }
    }
    EXPECT_EQ(source_offset_of(*ran.ran.run, loaded.length + 1), -1);
    EXPECT_EQ(source_offset_of(*ran.ran.run, -1), -1);
}

TEST(SourcePlace, NoPlaceWithoutALoadedText) {
    const Ran ran = run("FORWARD Q");
    EXPECT_NE(source_offset_of(*ran.ran.run, 0), -1);
    StringSink sink;
    TraceOutput output(sink, Delivery::Buffered);
    const auto missing = make_run(output);
    start_run(*missing, file_source("kospeldiff-no-such-file.kos"));
    const RunEnd end = end_run(*missing);
    EXPECT_EQ(end.status, 1);
    EXPECT_STREQ(end.message, "File 'kospeldiff-no-such-file.kos' not found");
    EXPECT_EQ(source_offset_of(*missing, 0), -1);
}

TEST(SourcePlace, LinesAndColumnsOfOffsets) {
    const std::string text = "ab\ncd\r\n\xc3\xa9x";
    EXPECT_EQ(place_in(text, 0).line, 1);
    EXPECT_EQ(place_in(text, 4).column, 2);  // d
    EXPECT_EQ(place_in(text, 5).line, 2);    // the CR ends line 2
    EXPECT_EQ(place_in(text, 9).line, 3);    // x, behind a two-byte character
    EXPECT_EQ(place_in(text, 9).column, 2);
    EXPECT_EQ(place_in(text, 100).column, 3);  // past the end: behind the last character
    EXPECT_EQ(place_in(text, -1).line, 0);
}

TEST(RunOptions, AFixedSeedRepeatsRand) {
    const std::string program = "ASSIGN A 0 RAND A 30000 RAND A 30000 RAND A 30000";
    RunOptions seven;
    seven.fixed_seed = true;
    seven.seed = 7;
    RunOptions eight = seven;
    eight.seed = 8;
    const std::string first = run(program, seven).trace;
    EXPECT_NE(first.find("Set 'A' to rand num"), std::string::npos);
    EXPECT_EQ(run(program, seven).trace, first);
    EXPECT_NE(run(program, eight).trace, first);
}

}  // namespace
