// The protocol's framing: whole bodies however the bytes are cut, and a frame
// told as malformed (then the next one read) for every kind of bad header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/message_reader.h"

namespace kospel {
namespace {

// Feeds a byte string to one MessageReader in pieces of a chosen size and collects the frames it
// gives, so the tests can compare results across different cuts. Well-formed input comes from
// framed, and bad headers are put in front of it to show that reading recovers. The last two tests
// drive a reader directly, because they check what it still holds between feeds. The piece size
// must not be zero, or the loop would never advance.
std::vector<Frame> read_all(const std::string& bytes, std::size_t piece, std::size_t max_body = MaxMessageBody) {
    MessageReader reader(max_body);
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.feed(std::string_view(bytes).substr(at, piece));
        // One piece can complete several frames, so the reader is drained before more is fed.
        Frame frame;
        while (reader.next(frame)) frames.push_back(frame);
    }
    return frames;
}

// The length is in bytes, not characters: the body with é is 10 bytes long but has 9 characters.
std::string framed(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

TEST(LspMessageReader, BodiesWholeWhateverTheCuts) {
    const std::string bytes = framed("{\"a\":1}") + "Content-Type: application/vscode-jsonrpc\r\n" +
                              framed("{\"b\":\"\xC3\xA9\"}") + "content-length:2\n\n[]";
    // Pieces of one byte split every CR LF and the two bytes of é, while the last size delivers
    // all three frames in a single feed.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, bytes.size()}) {
        const std::vector<Frame> frames = read_all(bytes, piece);
        ASSERT_EQ(frames.size(), 3u) << piece;
        EXPECT_EQ(frames[0].body, "{\"a\":1}");
        EXPECT_EQ(frames[1].body, "{\"b\":\"\xC3\xA9\"}");
        EXPECT_EQ(frames[2].body, "[]");
        for (const Frame& frame : frames) EXPECT_EQ(frame.kind, Frame::Kind::Body);
    }
}

struct BadCase {
    const char* about;
    std::string bytes;
    const char* problem;
};

TEST(LspMessageReader, BadHeadersAreToldAndTheNextFrameRead) {
    const std::string next = framed("{}");
    const BadCase cases[] = {
        {"no length", "Content-Type: x\r\n\r\n", "header without Content-Length"},
        {"a length that is no number", "Content-Length: 1x\r\n\r\n", "header without Content-Length"},
        {"a line that is no header", "garbage\r\n" + framed("{}"), "header line not understood"},
        {"the rest of a body cut short", "}}Content-Length: 2\r\n\r\n{}", "header line not understood"},
        {"a header line without end", std::string(MaxHeaderLine + 10, 'x'), "header line too long"},
    };
    for (const BadCase& c : cases) {
        const std::vector<Frame> frames = read_all(c.bytes + next, 5);
        // A case may yield more than two frames, since the garbage line is followed by two good
        // ones; only the first and last are checked.
        ASSERT_GE(frames.size(), 2u) << c.about;
        EXPECT_EQ(frames[0].kind, Frame::Kind::Malformed) << c.about;
        EXPECT_EQ(frames[0].problem, c.problem) << c.about;
        EXPECT_EQ(frames.back().kind, Frame::Kind::Body) << c.about;
        EXPECT_EQ(frames.back().body, "{}") << c.about;
    }
}

TEST(LspMessageReader, ABodyTooLargeIsPassedOverWithoutBeingKept) {
    MessageReader reader(100);
    // The refusal comes once the header is complete, before any of the body has arrived.
    reader.feed("Content-Length: 100000\r\n\r\n");
    Frame frame;
    ASSERT_TRUE(reader.next(frame));
    EXPECT_EQ(frame.problem, "message body too large");
    const std::string chunk(1000, 'x');
    // The 100 chunks of 1000 bytes make up exactly the announced 100000, so the next byte fed must
    // begin a new header. Skipping one byte too many or too few would spoil the frame that
    // follows.
    for (int i = 0; i < 100; ++i) {
        reader.feed(chunk);
        EXPECT_FALSE(reader.next(frame));
        EXPECT_EQ(reader.held(), 0u);
    }
    reader.feed(framed("{}"));
    ASSERT_TRUE(reader.next(frame));
    EXPECT_EQ(frame.body, "{}");
}

TEST(LspMessageReader, WhatIsHeldStaysBounded) {
    // Lines of junk that never form a header are let go as they are read.
    MessageReader reader;
    Frame frame;
    for (int i = 0; i < 10000; ++i) {
        reader.feed("junk line\r\n");
        while (reader.next(frame)) {
        }
    }
    // About 110000 bytes have gone in by now, yet what remains must be under the limit for a
    // single header line.
    EXPECT_LT(reader.held(), MaxHeaderLine);
}

}  // namespace
}  // namespace kospel
