// The check in a child process: the child writes the verdict's two texts,
// each behind its length, into a pipe, and the parent reads them.
#include "check_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>
#include <sys/wait.h>

namespace py = pybind11;

namespace kospel::python {

namespace {

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_text(int fd, const std::string& text) {
    const uint64_t size = text.size();
    return write_all(fd, reinterpret_cast<const char*>(&size), sizeof size) && write_all(fd, text.data(), text.size());
}

// Reads one text of what the child wrote, from offset on; false when the
// bytes are not all there.
bool read_text(const std::string& bytes, std::size_t* offset, std::string* text) {
    uint64_t size = 0;
    if (bytes.size() - *offset < sizeof size) return false;
    std::memcpy(&size, bytes.data() + *offset, sizeof size);
    *offset += sizeof size;
    if (bytes.size() - *offset < size) return false;
    text->assign(bytes, *offset, static_cast<std::size_t>(size));
    *offset += static_cast<std::size_t>(size);
    return true;
}

// A folder for the check's temporary files, removed with everything in it
// however the check ends, even when its process was killed midway.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/kospel-py-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no folder for the check's files");
        path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void end_child(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

AnswerCheck check_answer_apart(const unsigned char* reference, std::size_t reference_size, const unsigned char* answer,
                               std::size_t answer_size, const char* name, const CheckerSettings& settings) {
    const ScratchFolder scratch;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error(std::string("no pipe: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        throw std::runtime_error(std::string("cannot start the check: ") + std::strerror(errno));
    }
    if (child == 0) {
        // Only this thread is in the child, and it touches nothing of
        // Python's: it checks, writes and ends without running any exit
        // handler of the parent's.
        close(pipe_ends[0]);
        setenv("TMPDIR", scratch.path().c_str(), 1);
        const AnswerCheck check = check_answer(reference, reference_size, answer, answer_size, name, settings);
        const bool sent = write_text(pipe_ends[1], check.json) && write_text(pipe_ends[1], check.reference_problem);
        _exit(sent ? 0 : 1);
    }
    close(pipe_ends[1]);
    std::string bytes;
    bool ended = false;
    while (!ended) {
        {
            const py::gil_scoped_release unlocked;
            pollfd waiting{pipe_ends[0], POLLIN, 0};
            // A tenth of a second: an interrupt is answered at once, and
            // the waking costs nothing beside a check.
            if (poll(&waiting, 1, 100) > 0) {
                char buffer[65536];
                const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
                if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
                else if (n == 0 || errno != EINTR) ended = true;
            }
        }
        if (!ended && PyErr_CheckSignals() != 0) {
            close(pipe_ends[0]);
            end_child(child);
            throw py::error_already_set();
        }
    }
    close(pipe_ends[0]);
    int status = 0;
    {
        const py::gil_scoped_release unlocked;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    AnswerCheck check;
    std::size_t offset = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read_text(bytes, &offset, &check.json) ||
        !read_text(bytes, &offset, &check.reference_problem))
        throw std::runtime_error("the check's process ended without its verdict");
    return check;
}

}  // namespace kospel::python
