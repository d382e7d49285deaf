// Replacing a file through a temporary one and a rename.
#include "platform/replaced_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace kospel {

namespace {

// Fixed room for the names, as long as the system allows: nothing is
// allocated for a run.
char LinkTarget[PATH_MAX];
char Temporary[PATH_MAX + 32];

bool fail(int error, const char** reason) {
    *reason = std::strerror(error);
    return false;
}

bool same_file(const char* one, const char* other) {
    struct stat a {};
    struct stat b {};
    return stat(one, &a) == 0 && stat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Fills the open file and closes it; false with the first failure's reason.
bool fill_and_close(std::FILE* file, FileFiller fill, const void* contents, const char** reason, bool sync) {
    bool written = fill(file, contents, reason);
    if (written && std::fflush(file) != 0) written = fail(errno, reason);
    // On disk before the rename makes it the file: after a crash the name
    // holds the old contents or the new ones, never an empty file.
    if (written && sync && fsync(fileno(file)) != 0) written = fail(errno, reason);
    if (std::fclose(file) != 0 && written) written = fail(errno, reason);
    return written;
}

bool write_straight(const char* path, FileFiller fill, const void* contents, const char** reason) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return fail(errno, reason);
    return fill_and_close(file, fill, contents, reason, false);
}

}  // namespace

bool write_replacing(const char* path, const char* protected_path, FileFiller fill, const void* contents,
                     const char** reason) {
    if (protected_path != nullptr && same_file(path, protected_path)) {
        *reason = ProtectedFileReason;
        return false;
    }
    struct stat existing {};
    const bool exists = stat(path, &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return fail(EISDIR, reason);
    if (exists && !S_ISREG(existing.st_mode)) return write_straight(path, fill, contents, reason);
    // A file that may not be written is not replaced either, though its
    // folder would allow the rename.
    if (exists && access(path, W_OK) != 0) return fail(errno, reason);

    const char* target = path;
    struct stat link {};
    if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
        // A link to nothing yet: the file is made through it, as ever.
        if (!exists || realpath(path, LinkTarget) == nullptr) return write_straight(path, fill, contents, reason);
        target = LinkTarget;
    }

    // Hidden, beside the target so that the rename stays within its file
    // system, and named after the process so that two runs never share one.
    const char* slash = std::strrchr(target, '/');
    const int folder_length = slash != nullptr ? static_cast<int>(slash - target + 1) : 0;
    const int length = std::snprintf(Temporary, sizeof Temporary, "%.*s.%s.%ld.tmp", folder_length, target,
                                     target + folder_length, static_cast<long>(getpid()));
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof Temporary) return fail(ENAMETOOLONG, reason);

    const int descriptor = open(Temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return fail(errno, reason);
    if (exists) {
        // Best effort: a user may not give a file away to another owner, and
        // the file is written all the same.
        [[maybe_unused]] const int owner_kept = fchown(descriptor, existing.st_uid, existing.st_gid);
        [[maybe_unused]] const int mode_kept = fchmod(descriptor, existing.st_mode & 07777);
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        unlink(Temporary);
        return fail(error, reason);
    }
    bool written = fill_and_close(file, fill, contents, reason, true);
    if (written && rename(Temporary, target) != 0) written = fail(errno, reason);
    if (!written) unlink(Temporary);
    return written;
}

}  // namespace kospel
