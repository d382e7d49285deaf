// The name a picture gets when none is given: the source's name with the
// extension of its last component replaced by the picture's. A source that
// already has the picture's extension gets it added instead, so the picture
// never overwrites its own program.
#pragma once

#include <string>

namespace kospel {

// extension with its dot, ".svg".
std::string image_name_for(const std::string& source, const char* extension);

// Where a picture program writes: the image named, or one named after the
// source, or kospel with the extension when neither is named (kospel.dat
// is then read). Either name may be nullptr.
std::string picture_path(const char* source, const char* image, const char* extension);

}  // namespace kospel
