// The worker processes: fork, a pipe each, poll with the nearest deadline.
#include "diff/workers.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>

namespace kospel {

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Worker {
    int index = -1;  // the program it checks; -1 when the slot is free
    pid_t pid = 0;
    int pipe = -1;  // the read end of its pipe
    double started = 0;
    std::size_t received = 0;          // bytes of the record read so far
    std::unique_ptr<Verdict> verdict;  // the record being read
};

// In the worker: checks, sends the record, and ends without running this
// process's exit handlers or flushing buffers that belong to its parent.
[[noreturn]] void be_worker(int index, int write_end, pid_t parent, const std::vector<Worker>& slots,
                            const std::function<void(int, Verdict&)>& check) {
    // A worker dies with its checker, whatever ends the checker.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    for (const Worker& other : slots)
        if (other.pipe >= 0) close(other.pipe);
    auto verdict = std::make_unique<Verdict>();
    check(index, *verdict);
    verdict->reported = true;
    const auto* bytes = reinterpret_cast<const char*>(verdict.get());
    std::size_t sent = 0;
    while (sent < sizeof(Verdict)) {
        const ssize_t n = write(write_end, bytes + sent, sizeof(Verdict) - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        sent += static_cast<std::size_t>(n);
    }
    _exit(0);
}

// Starts the worker; false with errno set when the machine cannot.
bool start(Worker& slot, int index, const std::vector<Worker>& slots, const std::function<void(int, Verdict&)>& check) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        errno = error;
        return false;
    }
    if (pid == 0) {
        close(ends[0]);
        be_worker(index, ends[1], parent, slots, check);
    }
    close(ends[1]);
    slot.index = index;
    slot.pid = pid;
    slot.pipe = ends[0];
    slot.started = now();
    slot.received = 0;
    slot.verdict = std::make_unique<Verdict>();
    return true;
}

// Collects the worker's end and frees its slot; returns what done says.
bool finish(Worker& slot, bool timed_out, const std::function<bool(int, const Verdict&)>& done) {
    if (timed_out) kill(slot.pid, SIGKILL);
    int status = 0;
    while (waitpid(slot.pid, &status, 0) < 0 && errno == EINTR) {}
    close(slot.pipe);
    Verdict& verdict = *slot.verdict;
    const bool whole = slot.received == sizeof(Verdict) && verdict.reported;
    if (!whole) {
        std::memset(static_cast<void*>(&verdict), 0, sizeof(Verdict));
        verdict.timed_out = timed_out;
        if (!timed_out && WIFSIGNALED(status)) verdict.signal = WTERMSIG(status);
    }
    verdict.seconds = now() - slot.started;
    const int index = slot.index;
    slot.index = -1;
    slot.pipe = -1;
    return done(index, verdict);
}

void stop_all(std::vector<Worker>& slots) {
    for (Worker& slot : slots) {
        if (slot.index < 0) continue;
        kill(slot.pid, SIGKILL);
        int status = 0;
        while (waitpid(slot.pid, &status, 0) < 0 && errno == EINTR) {}
        close(slot.pipe);
        slot.index = -1;
    }
}

// Tries before a worker that cannot be started while none runs is given up,
// a pause apart: some seconds for the machine to free what it lacks.
constexpr int StartTries = 50;
constexpr useconds_t StartPause = 100000;

}  // namespace

bool run_workers(int count, const WorkerSettings& settings, const std::function<void(int, Verdict&)>& check,
                 const std::function<bool(int, const Verdict&)>& done, std::string* failure) {
    const int jobs = settings.jobs < 1 ? 1 : settings.jobs;
    std::vector<Worker> slots(static_cast<std::size_t>(jobs));
    int next = 0;
    int running = 0;
    int failed_tries = 0;
    std::vector<pollfd> polled;
    std::vector<Worker*> polled_slots;
    while (next < count || running > 0) {
        for (Worker& slot : slots) {
            if (slot.index >= 0 || next >= count) continue;
            if (!start(slot, next, slots, check)) {
                // Not the program's fault: the machine lacks what a worker
                // needs. Another worker's end frees it, or time may.
                const int error = errno;
                if (running > 0) break;
                if (++failed_tries >= StartTries) {
                    *failure = std::string("cannot start a check: ") + std::strerror(error);
                    return false;
                }
                usleep(StartPause);
                break;
            }
            failed_tries = 0;
            ++running;
            ++next;
        }
        if (running == 0) continue;
        polled.clear();
        polled_slots.clear();
        double nearest = 0;
        for (Worker& slot : slots) {
            if (slot.index < 0) continue;
            polled.push_back(pollfd{slot.pipe, POLLIN, 0});
            polled_slots.push_back(&slot);
            const double deadline = slot.started + settings.wall_guard;
            if (polled.size() == 1 || deadline < nearest) nearest = deadline;
        }
        const double wait = nearest - now();
        const int wait_ms = wait <= 0 ? 0 : wait > 1e6 ? 1000000000 : static_cast<int>(wait * 1000) + 1;
        // A failed poll (a signal) only means looking again: every worker
        // still ends by its record, its end or its deadline.
        poll(polled.data(), polled.size(), wait_ms);
        const double time = now();
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Worker& slot = *polled_slots[i];
            bool go_on = true;
            if (polled[i].revents != 0) {
                char* into = reinterpret_cast<char*>(slot.verdict.get()) + slot.received;
                const std::size_t room = sizeof(Verdict) - slot.received;
                // Anything beyond the record is not read: a whole one is all
                // a worker sends before it ends.
                const ssize_t n = room > 0 ? read(slot.pipe, into, room) : 0;
                if (n > 0) {
                    slot.received += static_cast<std::size_t>(n);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                go_on = finish(slot, false, done);
                --running;
            } else if (time >= slot.started + settings.wall_guard) {
                go_on = finish(slot, true, done);
                --running;
            }
            if (!go_on) {
                stop_all(slots);
                return false;
            }
        }
    }
    return true;
}

}  // namespace kospel
