// The loader's reading rules, followed only as far as they tell where it
// stops: a character is stored unless it lies in a comment or continues a
// run of white space, and the load ends once more than the text's capacity
// would be stored.
#include "diff/program_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "core/limits.h"
#include "core/messages.h"
#include "core/token_reader.h"

namespace kospel {

namespace {

constexpr unsigned char CtrlZ = 0x1A;

// Where the loader stands in the bytes read so far.
struct LoadCount {
    std::size_t stored = 0;  // characters the loader would have stored
    bool in_comment = false;
    bool after_white = false;  // the last stored character is white space
    bool done = false;         // the loader reads no further than this
};

// Takes the bytes in [from, to) into the count; returns how many of them the
// loader reads (all of them until it is done).
std::size_t take(LoadCount& count, const unsigned char* from, const unsigned char* to) {
    const unsigned char* at = from;
    while (at < to && !count.done) {
        const unsigned char c = *at++;
        if (c == CtrlZ) {
            count.done = true;
        } else if (count.in_comment) {
            if (c == '[') count.done = true;
            else if (c == ']') count.in_comment = false;
        } else if (c == '[') {
            count.in_comment = true;
        } else if (is_white_space(c) && count.after_white) {
            continue;
        } else {
            // One character beyond the capacity is read, so that the load
            // stops where and as it would on the whole file.
            ++count.stored;
            count.after_white = is_white_space(c);
            if (count.stored > SourceCapacity) count.done = true;
        }
    }
    return static_cast<std::size_t>(at - from);
}

}  // namespace

const char* file_kind_name(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a device";
    if (S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

bool read_program_file(const std::string& path, std::vector<unsigned char>& bytes, std::string* reason) {
    bytes.clear();
    // Not blocking while it opens: a named pipe without a writer would hold
    // the worker there until the clock's guard.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            char text[4400];
            // The message holds one %s, the name as given.
            std::snprintf(text, sizeof text, Messages::FileNotFound, path.c_str());
            *reason = text;
        } else {
            *reason = std::strerror(errno);
        }
        return false;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        *reason = std::strerror(errno);
        close(descriptor);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        close(descriptor);
        *reason = std::strerror(EISDIR);
        return false;
    }
    // The file opened is judged, not the name: a link to /proc/self/fd/0
    // would have the checker read its own standard input as an answer, and
    // a pipe with a writer would hold the worker for as long as it writes.
    if (!S_ISREG(status.st_mode)) {
        close(descriptor);
        *reason = std::string("it is not a regular file but ") + file_kind_name(status.st_mode);
        return false;
    }
    // Read as usual from here.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    LoadCount count;
    unsigned char block[1 << 16];
    bool read_well = true;
    while (!count.done) {
        const ssize_t n = read(descriptor, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = std::strerror(errno);
            read_well = false;
            break;
        }
        if (n == 0) break;
        const std::size_t used = take(count, block, block + n);
        if (bytes.size() + used > MaxProgramBytes) {
            *reason = "it is longer than 16 MB";
            read_well = false;
            break;
        }
        bytes.insert(bytes.end(), block, block + used);
    }
    close(descriptor);
    return read_well;
}

}  // namespace kospel
