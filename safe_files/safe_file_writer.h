#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "safe_files/file_error.h"

namespace safe_files {

// Replaces a file whole or not at all. The content goes into a new file
// created exclusively beside the target (named as temporary_names.h says,
// with the target's permissions, or 0666 less the umask for a new file);
// Commit() flushes it to the disk, renames it over the target and flushes the
// folder. Until then the target is untouched, and every way out (a failure,
// an exception, the destructor) removes the new file again.
//
// Before it starts, the save removes what crashed saves of the same target
// left behind, and refuses a target that must not be replaced (see
// ResolveWriteTarget: links are followed, read-only files refused).
class SafeFileWriter {
public:
    // The write step, replaceable in tests: writes up to size bytes to the
    // descriptor, returns how many or -1 with errno set, as write(2).
    using RawWrite = std::function<long(int fd, const void* data, std::size_t size)>;

    // Throws FileError when the target is refused or the new file cannot be created.
    explicit SafeFileWriter(const std::string& targetPath);
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    ~SafeFileWriter();

    // The new file, for a library that opens it by name (and writes it whole,
    // truncating it) instead of writing through Write().
    std::string temporaryPath() const;

    // Writes all of the bytes. On failure the new file is removed and the
    // FileError thrown; so is every later Write() or Commit().
    void Write(std::string_view bytes);
    void Write(std::string_view bytes, const RawWrite& write);

    // Puts the new file in the target's place. Throws FileError (the new file
    // removed, the target as it was).
    void Commit();

    // Removes the new file now; the target stays as it was.
    void Discard() noexcept;

private:
    [[noreturn]] void Fail(int error);
    void CreateTemporary(unsigned mode);

    std::string folderPath_;
    std::string targetName_;
    std::string temporaryName_;
    int folder_ = -1;
    int fd_ = -1;
    bool done_ = false;
    std::optional<FileError> failure_;
};

// A whole file written through a SafeFileWriter. Throws FileError.
void WriteWholeFile(const std::string& targetPath, std::string_view bytes);

}  // namespace safe_files
