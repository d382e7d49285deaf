// Writing a file so that it is either all there or as it was: the contents go
// to a temporary file beside it, which is renamed over it once complete. A
// failure part way (a full disk, a signal, a crash) leaves the old file whole
// and removes the temporary one.
#pragma once

#include <cstdio>

namespace kospel {

// Writes the contents into an open file, flushing them; false with a reason
// (a fixed text, or the system's description of the error) when it cannot.
using FileFiller = bool (*)(std::FILE* file, const void* contents, const char** reason);

// Writes the file at path. A symbolic link is followed and stays; the file
// replaced keeps its permissions and, as far as the system lets, its owner.
// What is no regular file (a device such as /dev/full, a pipe) is written
// straight into, since a rename would replace it instead. The file at
// protected_path, by whatever name path gives it, is never written: that is
// refused with a reason of its own. False with *reason on any failure.
bool write_replacing(const char* path, const char* protected_path, FileFiller fill, const void* contents,
                     const char** reason);

// The reason given when path names the protected file.
inline constexpr const char* ProtectedFileReason = "it is the program's own file";

}  // namespace kospel
