#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace roster_io {

// The whole file. Throws ReadError kCannotOpenFile (with errno) when it cannot
// be opened or read, kNotARegularFile for a named pipe, device or socket
// (refused before it is opened for reading; a folder is kCannotOpenFile with
// EISDIR), kInputTooLarge when it is longer than limits::kMaxInputBytes (checked
// before reading it).
std::string ReadFileBytes(const std::string& path);

// The write step of WriteTextFile, replaceable in tests: writes up to size
// bytes to the descriptor, returns how many or -1 with errno set, as write(2).
using WriteStep = std::function<long(int fd, const void* data, std::size_t size)>;

// Writes bytes to a new file beside path, flushes it to disk and renames it
// over path: either the complete new file is there or the old state is kept
// (safe_files::SafeFileWriter: a link is followed to its file, which keeps its
// permissions). Throws WriteError kCannotWriteFile (with errno),
// kTargetReadOnly or kTargetNotARegularFile, and removes the new file.
void WriteTextFile(const std::string& path, std::string_view bytes);
void WriteTextFile(const std::string& path, std::string_view bytes, const WriteStep& write);

}  // namespace roster_io
