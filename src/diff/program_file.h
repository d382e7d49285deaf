// Reading a program's file for a check: no further than the interpreter
// itself would read it, so that a huge file (or a link to /dev/zero) costs
// what a program of the language's size costs, and with the system's own
// reason when it cannot be read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kospel {

// The most bytes read of a file whose text stays within the language's limit
// only through comments and blank space: far beyond any program written by
// hand, and a bound on what one answer can make a worker hold.
constexpr std::size_t MaxProgramBytes = std::size_t{16} << 20;

// What a file that is not a regular one is, for a reason: "a named pipe",
// "a device", ...
const char* file_kind_name(mode_t mode);

// Reads the file's bytes into bytes: all of them, or as many as the loader
// would take before it stops (at the text's limit, a Ctrl-Z, or a comment
// opened inside a comment). Only a regular file is read: a pipe, a device
// or a terminal is refused once opened, whatever name led to it. False with a reason for people in *reason ("File
// 'x.kos' not found", "Permission denied", ...).
bool read_program_file(const std::string& path, std::vector<unsigned char>& bytes, std::string* reason);

}  // namespace kospel
