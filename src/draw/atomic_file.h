// A picture file that appears whole or not at all: it is written under a
// temporary name in the same folder and renamed over the path once complete,
// so an existing file at the path stays as it was until then, and a run that
// fails leaves no half-written picture behind.
#pragma once

#include <cstddef>
#include <cstdio>

namespace kospel {

// Told of the temporary file while it has a name in a folder, for a signal
// handler that removes it when the process is ended before the picture is
// finished: made once the file exists, with its name, which stays readable
// and unchanged until gone; gone once it is renamed into place or removed.
class TemporaryFileWatch {
public:
    virtual void made(const char* name) = 0;
    virtual void gone() = 0;

protected:
    ~TemporaryFileWatch() = default;
};

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { discard(); }

    // Starts a new file for the path, which is kept, not copied. False,
    // with the reason in *reason, when not even the temporary file can be
    // made. A path that names something other than a regular file (a device
    // such as /dev/full, a pipe, /dev/stdout) cannot be replaced by a rename:
    // its picture is made in a file of the folder for temporary files (TMPDIR,
    // or /tmp), removed from the folder as soon as it is made, so that
    // nothing is left there however the process ends, and copied into the
    // path at the end. A file that is replaced keeps its permissions, and one
    // that may not be written is not replaced either. The file at
    // protected_path (the program's own), by whatever name path gives it,
    // is refused with ProtectedFileReason.
    bool open(const char* path, const char** reason, const char* protected_path = nullptr);

    bool is_open() const { return file_ != nullptr; }

    // Buffered writes; the first failure is kept and reported by commit.
    void write(const void* bytes, std::size_t size);
    void write_text(const char* text);

    // Where the next byte goes; seek goes back there to write over what was
    // written, and cut makes the file end there (until more is written past
    // it).
    long position() const { return position_; }
    void seek(long position);
    void cut() { end_ = position_; }

    // Writes out what is buffered and puts the file in place. False with the
    // reason when any step failed, and then the temporary file is gone.
    bool commit(const char** reason);

    // Drops the file; the path keeps whatever it held. Safe at any time.
    void discard();

    // Who is told of the temporary file from the next open on; nullptr for
    // no one. The watch is kept, not copied.
    void watch(TemporaryFileWatch* watch) { watch_ = watch; }

    // Formats "Cannot write image '<path>': <reason>" and stops the run
    // with it.
    [[noreturn]] void stop_run(const char* path, const char* reason);

private:
    bool make_beside(const char* path, const char** reason);
    bool make_aside(const char** reason);
    void remove_temporary();
    void fail(int error);
    void copy_out();

    std::FILE* file_ = nullptr;
    bool in_place_ = false;  // the path is a device or a pipe, written by a copy at the end
    int error_ = 0;          // the errno of the first failed write, or 0
    long position_ = 0;      // of the next byte, from the file's start
    long end_ = 0;           // where the file ends: the furthest write since the latest cut
    const char* path_ = nullptr;
    char temporary_[4352] = {};  // room for a path as long as the system allows and a suffix
    char target_[4352] = {};     // the file a link at the path leads to, or empty
    char reason_[4480] = {};     // a reason that names the folder for temporary files
    char message_[8704] = {};    // a failure's message: the path and the reason beside it
    TemporaryFileWatch* watch_ = nullptr;
    // The file's buffer, large to keep the writes few, and what a picture
    // written in place is copied through.
    char write_buffer_[1 << 16];
    char copy_buffer_[1 << 16];
};

// The reason given for a path that names the protected file.
inline constexpr const char* ProtectedFileReason = "it is the program's own file";

}  // namespace kospel
