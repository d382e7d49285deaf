// The standard output adapter: what it is given arrives whole and in order,
// however long a line is, and a failed write is reported, not hidden.
#include "platform/stdout_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

using namespace kospel;

namespace {

std::string read_all(int descriptor) {
    std::string text;
    char buffer[4096];
    lseek(descriptor, 0, SEEK_SET);
    for (ssize_t n; (n = read(descriptor, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

TEST(StdoutSink, DeliversLongTextsWholeAndInOrder) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    StdoutSink sink(fileno(file));
    std::string expected;
    for (int i = 0; i < 3; ++i) {
        std::string line(100001 + static_cast<std::size_t>(i), static_cast<char>('a' + i));
        line[0] = '\n';
        ASSERT_TRUE(sink.write(line.data(), line.size()));
        expected += line;
        ASSERT_TRUE(sink.write("\nshort", 6));
        expected += "\nshort";
    }
    EXPECT_EQ(read_all(fileno(file)), expected);
    std::fclose(file);
}

TEST(StdoutSink, AFailedWriteIsReported) {
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    StdoutSink sink(full);
    const std::string line = "\nForward 10";
    EXPECT_FALSE(sink.write(line.data(), line.size()));
    // Nothing more is tried once a write has failed.
    EXPECT_FALSE(sink.write(line.data(), line.size()));
    close(full);
}

}  // namespace
