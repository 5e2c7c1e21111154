#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace safe_files {

// What went wrong with a file, in the terms a user can act on.
enum class FileProblem {
    kSystemError,      // the system refused an operation (systemError() is the errno)
    kNotARegularFile,  // a named pipe, device or socket (fileType() says which)
    kReadOnlyTarget,   // the file to be replaced is read-only
    kTooLarge,         // longer than the reader's limit (limit())
};

// Thrown by the reader and the writer. what() is a short Chinese reason
// without the file's name ("没有权限", "这是一个命名管道（FIFO），不是普通文件"),
// for the caller to put after its own words.
class FileError : public std::runtime_error {
public:
    static FileError System(int error);
    static FileError NotARegularFile(unsigned fileType);
    static FileError ReadOnlyTarget();
    static FileError TooLarge(std::uint64_t limit);

    FileProblem problem() const { return problem_; }
    int systemError() const { return systemError_; }  // errno for kSystemError, else 0
    unsigned fileType() const { return fileType_; }   // st_mode & S_IFMT for kNotARegularFile
    std::uint64_t limit() const { return limit_; }    // bytes, for kTooLarge

private:
    FileError(FileProblem problem, std::string reason, int systemError, unsigned fileType, std::uint64_t limit);

    FileProblem problem_;
    int systemError_;
    unsigned fileType_;
    std::uint64_t limit_;
};

// A short Chinese reason for an errno value ("没有权限", "磁盘空间不足", ...).
// Never a bare number: an errno without a reason of its own is given with its
// symbolic name and the system's English description.
std::string SystemReason(int error);

// Why a path of this type (st_mode & S_IFMT) is not read or replaced as a file.
std::string FileTypeReason(unsigned fileType);

// The one message for a read-only file that a save would replace.
inline constexpr const char* kReadOnlyTargetReason = "这个文件是只读的，没有改动它";

}  // namespace safe_files
