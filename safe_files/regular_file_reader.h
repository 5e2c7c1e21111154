#pragma once

#include <cstddef>
#include <string>

namespace safe_files {

// The whole content of a regular file (a symbolic link is followed). Anything
// else is refused before it is opened for reading, so that a named pipe
// without a writer never blocks and a device is never read: a folder with
// EISDIR, a pipe, device or socket with FileProblem::kNotARegularFile.
// A file longer than maxBytes is refused (kTooLarge) before it is read, and
// also when it grows past the limit while it is read.
// Throws FileError.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace safe_files
