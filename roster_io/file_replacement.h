#pragma once

#include <string>

namespace roster_io::detail {

// A new file beside the target that takes the target's name only once it is
// complete. Until Commit() it is removed again on every way out, so a failed
// export leaves nothing behind and an existing file unchanged.
class FileReplacement {
public:
    // Throws WriteError kCannotWriteFile when the new file cannot be created.
    explicit FileReplacement(std::string path);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Open for writing until Commit(), or until CloseDescriptor() hands the
    // file to a writer that opens it by name.
    int descriptor() const { return fd_; }
    const std::string& tempPath() const { return tempPath_; }
    void CloseDescriptor();

    // Removes the new file and throws WriteError kCannotWriteFile.
    [[noreturn]] void Fail(int error);

    // Flushes the new file to disk and renames it over the target.
    void Commit();

private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace roster_io::detail
