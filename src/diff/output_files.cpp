// Writing files whole, never over a program.
#include "diff/output_files.h"

#include <vector>

#include <sys/stat.h>

#include "draw/atomic_file.h"
#include "draw/png_writer.h"

namespace kospel {

// Each program is remembered by its device and inode, which holds later compares with those of an
// output path, so a hard link, a symbolic link or another spelling of the path still counts as the
// same file. A path that stat cannot reach is left out without a word, so a file has to exist when
// it is added. files_ and names_ grow together: one index serves both.
void ProtectedFiles::add(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return;
    files_.emplace_back(static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino));
    names_.push_back(path);
}

// An output path that does not exist yet matches nothing and gives false; which is set only when
// the answer is true.
bool ProtectedFiles::holds(const std::string& path, std::string* which) const {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return false;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].first == static_cast<uint64_t>(status.st_dev) &&
            files_[i].second == static_cast<uint64_t>(status.st_ino)) {
            *which = names_[i];
            return true;
        }
    }
    return false;
}

namespace {

// Both refusals come before the open, so a refused path is left untouched. fill writes the content
// and, when it returns false, must have set why, since the reason is copied from it.
template <typename Fill>
bool write_file(const std::string& path, const ProtectedFiles& protected_files, std::string* reason, Fill fill) {
    std::string which;
    if (protected_files.holds(path, &which)) {
        *reason = "it is the program " + which + ", which is being checked";
        return false;
    }
    // A link where a result goes would have it written over whatever the
    // link leads to: the file is made beside it and renamed over the path,
    // which needs the path to be no link.
    struct stat status {};
    // lstat looks at the link itself, where stat would describe its target. A failure, as for a
    // new path, lets the write go on.
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        *reason = "it is a symbolic link, and results are never written through one";
        return false;
    }
    AtomicFile file;
    const char* why = nullptr;
    if (!file.open(path.c_str(), &why)) {
        *reason = why;
        return false;
    }
    if (!fill(file, &why)) {
        file.discard();
        *reason = why;
        return false;
    }
    if (!file.commit(&why)) {
        *reason = why;
        return false;
    }
    return true;
}

}  // namespace

bool write_png_file(const std::string& path, int width, int height, const uint8_t* rgb,
                    const ProtectedFiles& protected_files, std::string* reason) {
    return write_file(path, protected_files, reason,
                      [&](AtomicFile& file, const char** why) { return write_rgb_png(file, width, height, rgb, why); });
}

bool write_picture_file(const std::string& path, int width, int height, const uint8_t* rgb,
                        const ProtectedFiles& protected_files, std::string* reason) {
    // Widened before multiplying, so that a large picture does not overflow int.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<uint8_t> indices(pixels);
    Rgb palette[256];
    int colours = 0;
    int last = -1;
    for (std::size_t p = 0; p < pixels; ++p) {
        // Three bytes a pixel: pixel 2 is read from bytes 6, 7 and 8.
        const Rgb colour{rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]};
        const auto is = [&colour](const Rgb& other) {
            return other.red == colour.red && other.green == colour.green && other.blue == colour.blue;
        };
        // Neighbours mostly share a colour: the last one found is tried first.
        int found = last >= 0 && is(palette[last]) ? last : -1;
        for (int i = 0; found < 0 && i < colours; ++i)
            if (is(palette[i])) found = i;
        if (found < 0) {
            // Indices 0 to 255 fill the byte, so a 257th distinct colour sends the whole picture
            // to the RGB writer. No file has been opened by then.
            if (colours == 256) return write_png_file(path, width, height, rgb, protected_files, reason);
            palette[colours] = colour;
            found = colours++;
        }
        indices[p] = static_cast<uint8_t>(found);
        last = found;
    }
    return write_file(path, protected_files, reason, [&](AtomicFile& file, const char** why) {
        return write_indexed_png(file, width, height, indices.data(), palette, colours, why);
    });
}

bool write_text_file(const std::string& path, const std::string& text, const ProtectedFiles& protected_files,
                     std::string* reason) {
    return write_file(path, protected_files, reason, [&](AtomicFile& file, const char**) {
        file.write(text.data(), text.size());
        return true;
    });
}

}  // namespace kospel
