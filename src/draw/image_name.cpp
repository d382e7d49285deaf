// Naming a picture after its source.
#include "draw/image_name.h"

namespace kospel {

std::string image_name_for(const std::string& source, const char* extension) {
    const std::size_t slash = source.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = source.rfind('.');
    // A dot before the base belongs to a directory, and one at the base begins the name itself:
    // "a.b/prog" gives "a.b/prog.svg" and ".prog" gives ".prog.svg".
    if (dot == std::string::npos || dot <= base) return source + extension;
    // Compares from the dot to the end, so "p.svg" gives "p.svg.svg".
    if (source.compare(dot, std::string::npos, extension) == 0) return source + extension;
    return source.substr(0, dot) + extension;
}

std::string picture_path(const char* source, const char* image, const char* extension) {
    if (image != nullptr) return image;
    if (source != nullptr) return image_name_for(source, extension);
    return std::string("kospel") + extension;
}

}  // namespace kospel
