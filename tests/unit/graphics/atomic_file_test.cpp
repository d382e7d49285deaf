// Picture files written whole: nothing at the path changes until the commit,
// going back and cutting shape the file, and a discarded file leaves nothing.
#include "draw/atomic_file.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kospel;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/kospel-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override {
        for (const std::string& entry : entries()) std::remove((folder_ + "/" + entry).c_str());
        rmdir(folder_.c_str());
    }

    std::string path(const char* name) const { return folder_ + "/" + name; }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        DIR* dir = opendir(folder_.c_str());
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        closedir(dir);
        return names;
    }

    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void put(const std::string& file, const char* text) { std::ofstream(file, std::ios::binary) << text; }

    std::string folder_;
};

TEST_F(AtomicFileTest, GoingBackWritesOverAndCutDropsWhatFollowed) {
    const std::string target = path("p.svg");
    AtomicFile file;
    const char* reason = nullptr;
    ASSERT_TRUE(file.open(target.c_str(), &reason));
    file.write_text("head:");
    const long body = file.position();
    file.write_text("a long first body");
    file.seek(body);  // as CLS does
    file.cut();
    file.write_text("new");
    const long end = file.position();
    file.seek(0);  // as the final colour is set in the header
    file.write_text("HEAD");
    file.seek(end);
    ASSERT_TRUE(file.commit(&reason)) << reason;
    EXPECT_EQ(contents(target), "HEAD:new");
    EXPECT_EQ(entries(), std::vector<std::string>{"p.svg"});
}

TEST_F(AtomicFileTest, AnOldFileStaysUntilTheCommitAndAfterADiscard) {
    const std::string target = path("p.gif");
    put(target, "old");
    {
        AtomicFile file;
        const char* reason = nullptr;
        ASSERT_TRUE(file.open(target.c_str(), &reason));
        file.write_text("new picture");
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(entries().size(), 2u);  // the temporary file beside it
        file.discard();
    }
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"p.gif"});

    AtomicFile file;
    const char* reason = nullptr;
    ASSERT_TRUE(file.open(target.c_str(), &reason));
    file.write_text("new picture");
    EXPECT_EQ(contents(target), "old");
    ASSERT_TRUE(file.commit(&reason)) << reason;
    EXPECT_EQ(contents(target), "new picture");
}

TEST_F(AtomicFileTest, ANewFileGetsTheUsualPermissions) {
    const std::string target = path("p.svg");
    const mode_t old_mask = umask(022);
    AtomicFile file;
    const char* reason = nullptr;
    ASSERT_TRUE(file.open(target.c_str(), &reason));
    ASSERT_TRUE(file.commit(&reason)) << reason;
    umask(old_mask);
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(AtomicFileTest, FailuresGiveTheSystemsReason) {
    AtomicFile file;
    const char* reason = nullptr;
    const std::string missing = path("no/such/folder/p.svg");
    EXPECT_FALSE(file.open(missing.c_str(), &reason));
    EXPECT_STREQ(reason, "No such file or directory");

    // A device is written through a copy, whose failure is the reason.
    ASSERT_TRUE(file.open("/dev/full", &reason));
    file.write_text("picture");
    EXPECT_FALSE(file.commit(&reason));
    EXPECT_STREQ(reason, "No space left on device");
    EXPECT_TRUE(entries().empty());
}

}  // namespace
