// Temporary folders for pictures, and the PNG of a screen.
#include "picture_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "draw/atomic_file.h"
#include "draw/png_writer.h"

namespace kospel::python {

PictureFolder::PictureFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X's in place, so the folder's real name is known only after the
    // call.
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/kospel-python-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("cannot make a folder for the picture: ") + std::strerror(errno));
    folder_ = pattern;
    path_ = folder_ + "/picture";
}

// The picture goes first because rmdir removes only an empty folder. Failures are ignored, so a
// picture that was never written does no harm.
PictureFolder::~PictureFolder() {
    std::remove(path_.c_str());
    rmdir(folder_.c_str());
}

std::string PictureFolder::read() const {
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error(std::string("cannot read the picture: ") + std::strerror(errno));
    std::string bytes;
    char block[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, n);
    // fread gives 0 at the end and on an error alike; ferror tells them apart, and must be asked
    // before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw std::runtime_error("cannot read the picture");
    return bytes;
}

std::string png_bytes(const Screen& screen) {
    // Declared before the file, so it is destroyed after it, on a throw as well.
    const PictureFolder folder;
    AtomicFile file;
    const char* reason = nullptr;
    // The first step to fail skips the rest and leaves its reason for the message.
    if (!file.open(folder.path(), &reason) || !write_png(file, screen, &reason) || !file.commit(&reason)) {
        file.discard();
        throw std::runtime_error(std::string("cannot write the PNG: ") + (reason != nullptr ? reason : "unknown"));
    }
    return folder.read();
}

}  // namespace kospel::python
