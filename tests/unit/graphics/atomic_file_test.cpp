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

// Records what a watch is told, and whether the file was there to be told of.
class RecordingWatch : public TemporaryFileWatch {
public:
    void made(const char* name) override {
        struct stat status {};
        events.push_back(std::string("made ") + name + (stat(name, &status) == 0 ? "" : " (missing)"));
        name_ = name;
    }
    void gone() override {
        struct stat status {};
        events.push_back(stat(name_.c_str(), &status) == 0 ? "gone (still there)" : "gone");
    }
    std::vector<std::string> events;

private:
    std::string name_;
};

TEST_F(AtomicFileTest, AWatchKnowsTheTemporaryFileWhileItHasAName) {
    RecordingWatch watch;
    const std::string target = path("p.svg");
    for (const bool kept : {true, false}) {
        watch.events.clear();
        AtomicFile file;
        file.watch(&watch);
        const char* reason = nullptr;
        ASSERT_TRUE(file.open(target.c_str(), &reason));
        ASSERT_EQ(watch.events.size(), 1u);
        EXPECT_EQ(watch.events[0].rfind("made " + folder_ + "/.p.svg.", 0), 0u) << watch.events[0];
        EXPECT_EQ(watch.events[0].find("(missing)"), std::string::npos);
        if (kept) ASSERT_TRUE(file.commit(&reason)) << reason;
        else file.discard();
        EXPECT_EQ(watch.events.size(), 2u);
        EXPECT_EQ(watch.events.back(), "gone");
        file.discard();
        EXPECT_EQ(watch.events.size(), 2u);  // told once
    }

    // A device's picture is made in a file that leaves its folder at once:
    // there is no name to watch, and nothing in the folder to leave behind.
    watch.events.clear();
    const char* old_folder = std::getenv("TMPDIR");
    const std::string kept_folder = old_folder != nullptr ? old_folder : "";
    setenv("TMPDIR", folder_.c_str(), 1);
    AtomicFile file;
    file.watch(&watch);
    const char* reason = nullptr;
    ASSERT_TRUE(file.open("/dev/null", &reason));
    file.write_text("picture");
    EXPECT_EQ(entries(), std::vector<std::string>{"p.svg"});
    ASSERT_TRUE(file.commit(&reason)) << reason;
    EXPECT_TRUE(watch.events.empty());

    // A folder for temporary files that cannot be had is the reason given.
    const std::string missing = path("none");
    setenv("TMPDIR", missing.c_str(), 1);
    EXPECT_FALSE(file.open("/dev/null", &reason));
    EXPECT_EQ(std::string(reason),
              "cannot make a temporary file in '" + missing + "' (TMPDIR): No such file or directory");
    if (old_folder != nullptr) setenv("TMPDIR", kept_folder.c_str(), 1);
    else unsetenv("TMPDIR");
}

TEST_F(AtomicFileTest, NamesUpToTheSystemsLimitAreWritten) {
    // The temporary name adds a dot and a suffix; a name near the limit is
    // cut for it, never in the middle of a character, and the file still
    // gets its own name. One byte more is the system's refusal.
    RecordingWatch watch;
    const std::string e_acute = "\xc3\xa9";
    for (const std::string& name : {std::string(247, 'a'), std::string(248, 'b'), std::string(255, 'c'),
                                    std::string(245, 'd') + e_acute + e_acute + e_acute + e_acute + e_acute}) {
        watch.events.clear();
        const std::string target = path(name.c_str());
        AtomicFile file;
        file.watch(&watch);
        const char* reason = nullptr;
        ASSERT_TRUE(file.open(target.c_str(), &reason)) << name.size() << ": " << reason;
        file.write_text("picture");
        ASSERT_TRUE(file.commit(&reason)) << name.size() << ": " << reason;
        EXPECT_EQ(contents(target), "picture");
        EXPECT_EQ(entries(), std::vector<std::string>{name});
        ASSERT_FALSE(watch.events.empty());
        const std::string temporary = watch.events[0].substr(5 + folder_.size() + 1);
        EXPECT_LE(temporary.size(), 255u);
        EXPECT_EQ(temporary.compare(1, 6, name, 0, 6), 0) << temporary;
        const std::size_t kept = temporary.size() - 8;
        ASSERT_LE(kept, name.size());
        if (kept < name.size()) {
            EXPECT_NE(static_cast<unsigned char>(name[kept]) & 0xC0, 0x80u) << "a character cut at " << kept;
        }
        std::remove(target.c_str());
    }
    AtomicFile file;
    const char* reason = nullptr;
    const std::string too_long = path(std::string(256, 'e').c_str());
    EXPECT_FALSE(file.open(too_long.c_str(), &reason) && file.commit(&reason));
    EXPECT_STREQ(reason, "File name too long");
    EXPECT_TRUE(entries().empty());
}

}  // namespace
