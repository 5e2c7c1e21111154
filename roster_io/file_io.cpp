#include "roster_io/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#include "roster_io/errors.h"
#include "roster_io/file_replacement.h"
#include "roster_io/limits.h"

namespace roster_io {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { if (fd_ >= 0) ::close(fd_); }
    int get() const { return fd_; }
    // Closes now and reports the error close gives (written data may fail here).
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

[[noreturn]] void ThrowRead(int error) { throw ReadError(ReadErrorCode::kCannotOpenFile, 0, 0, 0, error); }

// The permission bits a new file gets: 0666 without the process's umask,
// read without changing it.
mode_t NewFileMode() {
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            } catch (const std::exception&) {
            }
            break;
        }
    }
    return 0666 & ~mask;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    // Not blocking: opening a named pipe without a writer would wait forever.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) ThrowRead(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) ThrowRead(errno);
    if (S_ISDIR(info.st_mode)) ThrowRead(EISDIR);
    const auto tooLarge = [] {
        return ReadError(ReadErrorCode::kInputTooLarge, 0, 0, static_cast<std::int64_t>(kMaxInputBytes));
    };
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxInputBytes) throw tooLarge();

    std::string bytes;
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowRead(errno);
        }
        if (got == 0) break;
        // A file that grows while it is read, or a pipe, is held to the limit too.
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxInputBytes) throw tooLarge();
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

namespace detail {

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {
    struct stat target {};
    if (path_.empty() || path_.back() == '/' || (::stat(path_.c_str(), &target) == 0 && S_ISDIR(target.st_mode)))
        throw WriteError(WriteErrorCode::kCannotWriteFile, EISDIR);
    std::string base = path_.substr(path_.rfind('/') == std::string::npos ? 0 : path_.rfind('/') + 1);
    std::string pattern = DirectoryOf(path_) + "/." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw WriteError(WriteErrorCode::kCannotWriteFile, errno);
    fd_ = fd;
    tempPath_.assign(name.data());
    // Keep the permissions of the file replaced, or those of a new file.
    struct stat info {};
    const mode_t mode = ::stat(path_.c_str(), &info) == 0 ? (info.st_mode & 07777) : NewFileMode();
    ::fchmod(fd_, mode);
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(tempPath_.c_str());
}

void FileReplacement::Fail(int error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(tempPath_.c_str());
    committed_ = true;  // nothing left to remove
    throw WriteError(WriteErrorCode::kCannotWriteFile, error);
}

void FileReplacement::CloseDescriptor() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
}

void FileReplacement::Commit() {
    // Data on disk before the name points at it.
    Descriptor file(::open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd_ >= 0) CloseDescriptor();
    if (file.get() < 0) Fail(errno);
    if (::fsync(file.get()) != 0) Fail(errno);
    if (const int error = file.Close(); error != 0) Fail(error);
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) Fail(errno);
    committed_ = true;
    Descriptor directory(::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());  // best effort: the file is complete already
}

}  // namespace detail

void WriteTextFile(const std::string& path, std::string_view bytes) {
    WriteTextFile(path, bytes, [](int fd, const void* data, std::size_t size) -> long {
        return ::write(fd, data, size);
    });
}

void WriteTextFile(const std::string& path, std::string_view bytes, const WriteStep& write) {
    detail::FileReplacement file(path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long wrote = write(file.descriptor(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            file.Fail(errno);
        }
        if (wrote == 0) file.Fail(EIO);
        done += static_cast<std::size_t>(wrote);
    }
    file.Commit();
}

}  // namespace roster_io
