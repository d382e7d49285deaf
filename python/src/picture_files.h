// The picture files of kospelpng, kospelsvg and kospelgif, as bytes: each is
// written by the programs' own writer into a folder of its own for
// temporary files, read back and removed, so that the bytes are the file's.
#pragma once

#include <string>

#include "draw/gif_output.h"

namespace kospel {
class Screen;
}  // namespace kospel

namespace kospel::python {

// A folder made for one picture and removed with it.
class PictureFolder {
public:
    PictureFolder();
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;
    ~PictureFolder();

    // The path of the picture inside it, with this extension.
    const char* path() const { return path_.c_str(); }

    // The file's bytes; throws std::runtime_error when it cannot be read.
    std::string read() const;

private:
    std::string folder_;
    std::string path_;
};

// The screen as kospelpng writes it; throws std::runtime_error when libpng
// or the file fails.
std::string png_bytes(const Screen& screen);

}  // namespace kospel::python
