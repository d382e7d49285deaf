// The files kospeldiff writes besides its lines: pictures, the CSV, the
// autograder's results, the report. Each is written whole through a
// temporary file and a rename, so a full disk never leaves half a file in
// place of a good one, and none is ever written over a program being
// checked, by whatever name (a link, another path) the file is reached,
// nor through a symbolic link at the path, which is refused.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kospel {

class ProtectedFiles {
public:
    // Protects the file at the path, when there is one.
    void add(const std::string& path);

    // Whether the path names a protected file; its name in *which.
    bool holds(const std::string& path, std::string* which) const;

private:
    std::vector<std::pair<uint64_t, uint64_t>> files_;  // device and inode
    std::vector<std::string> names_;
};

// False with a reason for people when the file cannot be written whole.
bool write_png_file(const std::string& path, int width, int height, const uint8_t* rgb,
                    const ProtectedFiles& protected_files, std::string* reason);
// The picture as an indexed PNG when it has at most 256 colours, which it
// nearly always has (a true-colour one otherwise).
bool write_picture_file(const std::string& path, int width, int height, const uint8_t* rgb,
                        const ProtectedFiles& protected_files, std::string* reason);
bool write_text_file(const std::string& path, const std::string& text, const ProtectedFiles& protected_files,
                     std::string* reason);

}  // namespace kospel
