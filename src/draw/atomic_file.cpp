// Writing a picture under a temporary name beside its path, then renaming it.
#include "draw/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "core/fatal_error.h"
#include "core/messages.h"

namespace kospel {

namespace {

constexpr const char* TemporarySuffix = ".XXXXXX";

}  // namespace

bool AtomicFile::open(const char* path, const char** reason, const char* protected_path) {
    discard();
    path_ = path;
    target_[0] = '\0';
    error_ = 0;
    position_ = 0;
    end_ = 0;
    struct stat status {};
    const bool exists = stat(path, &status) == 0;
    struct stat kept {};
    if (exists && protected_path != nullptr && stat(protected_path, &kept) == 0 && kept.st_dev == status.st_dev &&
        kept.st_ino == status.st_ino) {
        *reason = ProtectedFileReason;
        return false;
    }
    // A file its user may not write is not replaced, though its folder would
    // allow the rename.
    if (exists && S_ISREG(status.st_mode) && access(path, W_OK) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    in_place_ = exists && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    // A link is followed to the file it names, which the rename replaces;
    // renaming over the link itself would leave that file as it was.
    struct stat link {};
    if (!in_place_ && lstat(path, &link) == 0 && S_ISLNK(link.st_mode) && realpath(path, target_) != nullptr)
        path = target_;
    if (!(in_place_ ? make_aside(reason) : make_beside(path, reason))) return false;

    // mkstemp makes the file readable by its owner only; a picture gets
    // the permissions any new file gets, but always stays the owner's to
    // read and write (a mask can take that away too: the browser's file
    // system starts with 0777, and then the file could not be finished).
    const mode_t mask = umask(0);
    umask(mask);
    // A file replaced keeps the permissions its user gave it.
    const bool replaces = exists && S_ISREG(status.st_mode);
    fchmod(fileno(file_), replaces ? (status.st_mode & 07777) | 0600 : (0666 & ~mask) | 0600);
    std::setvbuf(file_, write_buffer_, _IOFBF, sizeof write_buffer_);
    return true;
}

bool AtomicFile::make_beside(const char* path, const char** reason) {
    // ".NAME.XXXXXX" in the path's folder, so that the rename stays on one
    // file system and the unfinished file is hidden from listings. A name
    // too long to take the dot and the suffix within the folder's limit on
    // names is cut, at the start of a character.
    const char* slash = std::strrchr(path, '/');
    const std::size_t folder = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
    const char* name = path + folder;
    const std::size_t length = std::strlen(name);
    if (folder + 1 + length + std::strlen(TemporarySuffix) + 1 > sizeof temporary_) {
        *reason = std::strerror(ENAMETOOLONG);
        return false;
    }
    std::memcpy(temporary_, path, folder);
    temporary_[folder] = '\0';
    const long limit = pathconf(folder == 0 ? "." : temporary_, _PC_NAME_MAX);
    const std::size_t longest = limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{255};
    const std::size_t room =
        longest > 1 + std::strlen(TemporarySuffix) ? longest - 1 - std::strlen(TemporarySuffix) : 0;
    std::size_t kept = std::min(length, room);
    while (kept > 0 && kept < length && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
    temporary_[folder] = '.';
    std::memcpy(temporary_ + folder + 1, name, kept);
    std::strcpy(temporary_ + folder + 1 + kept, TemporarySuffix);

    const int descriptor = mkstemp(temporary_);
    if (descriptor < 0) {
        *reason = std::strerror(errno);
        temporary_[0] = '\0';
        return false;
    }
    if (watch_ != nullptr) watch_->made(temporary_);
    file_ = fdopen(descriptor, "w+b");
    if (file_ == nullptr) {
        *reason = std::strerror(errno);
        ::close(descriptor);
        remove_temporary();
        return false;
    }
    return true;
}

bool AtomicFile::make_aside(const char** reason) {
    // Written whole in the folder for temporary files, then copied into the
    // device or pipe at the end: a picture is written out of order. The
    // file leaves the folder at once and lives on through its descriptor.
    const char* variable = std::getenv("TMPDIR");
    const bool from_variable = variable != nullptr && variable[0] != '\0';
    const char* folder = from_variable ? variable : "/tmp";
    const int length = std::snprintf(temporary_, sizeof temporary_, "%s/kospel-picture%s", folder, TemporarySuffix);
    int descriptor = -1;
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporary_) errno = ENAMETOOLONG;
    else descriptor = mkstemp(temporary_);
    if (descriptor >= 0) {
        unlink(temporary_);
        temporary_[0] = '\0';
        file_ = fdopen(descriptor, "w+b");
        if (file_ != nullptr) return true;
        ::close(descriptor);
    }
    // The folder is at fault, not the path: the reason says which.
    const int error = errno;
    temporary_[0] = '\0';
    std::snprintf(reason_, sizeof reason_, "cannot make a temporary file in '%s'%s: %s", folder,
                  from_variable ? " (TMPDIR)" : "", std::strerror(error));
    *reason = reason_;
    return false;
}

void AtomicFile::remove_temporary() {
    if (temporary_[0] == '\0') return;
    unlink(temporary_);
    if (watch_ != nullptr) watch_->gone();
    temporary_[0] = '\0';
}

void AtomicFile::fail(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
}

void AtomicFile::write(const void* bytes, std::size_t size) {
    if (file_ == nullptr || error_ != 0) return;
    errno = 0;
    if (std::fwrite(bytes, 1, size, file_) != size) fail(errno);
    position_ += static_cast<long>(size);
    if (position_ > end_) end_ = position_;
}

void AtomicFile::write_text(const char* text) { write(text, std::strlen(text)); }

void AtomicFile::seek(long position) {
    if (file_ == nullptr || error_ != 0) return;
    errno = 0;
    if (std::fseek(file_, position, SEEK_SET) != 0) fail(errno);
    position_ = position;
}

bool AtomicFile::commit(const char** reason) {
    if (file_ == nullptr) {
        *reason = std::strerror(error_ != 0 ? error_ : EBADF);
        return false;
    }
    // A full disk may show itself only when the last buffer goes out.
    errno = 0;
    if (std::fflush(file_) != 0) fail(errno);
    if (error_ == 0 && ftruncate(fileno(file_), end_) != 0) fail(errno);
    if (in_place_ && error_ == 0) copy_out();
    errno = 0;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) fail(errno);
    if (!in_place_ && error_ == 0 && std::rename(temporary_, target_[0] != '\0' ? target_ : path_) == 0) {
        // Renamed into place: the name is no longer the temporary file's.
        if (watch_ != nullptr) watch_->gone();
        temporary_[0] = '\0';
    } else if (!in_place_ && error_ == 0) {
        fail(errno);
    }
    remove_temporary();
    if (error_ == 0) return true;
    *reason = std::strerror(error_);
    return false;
}

void AtomicFile::copy_out() {
    errno = 0;
    std::FILE* out = std::fopen(path_, "wb");
    if (out == nullptr || std::fseek(file_, 0, SEEK_SET) != 0) {
        fail(errno);
        if (out != nullptr) std::fclose(out);
        return;
    }
    for (long left = end_; left > 0 && error_ == 0;) {
        const std::size_t chunk = std::min(static_cast<std::size_t>(left), sizeof copy_buffer_);
        errno = 0;
        if (std::fread(copy_buffer_, 1, chunk, file_) != chunk || std::fwrite(copy_buffer_, 1, chunk, out) != chunk)
            fail(errno);
        left -= static_cast<long>(chunk);
    }
    errno = 0;
    if (std::fflush(out) != 0) fail(errno);
    errno = 0;
    if (std::fclose(out) != 0) fail(errno);
}

void AtomicFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    remove_temporary();
}

void AtomicFile::stop_run(const char* path, const char* reason) {
    // The message's two %s are the path and the reason, in that order.
    std::snprintf(message_, sizeof message_, Messages::ImageWriteFailed, path, reason);
    fatal_error_in_output(message_);
}

}  // namespace kospel
