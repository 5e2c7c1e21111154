#include "safe_files/regular_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "safe_files/file_error.h"

namespace safe_files {
namespace {

class ReadDescriptor {
public:
    explicit ReadDescriptor(int fd) : fd_(fd) {}
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    ~ReadDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

void RefuseUnlessRegular(const struct stat& info) {
    const unsigned type = info.st_mode & S_IFMT;
    if (type == S_IFDIR) throw FileError::System(EISDIR);
    if (type != S_IFREG) throw FileError::NotARegularFile(type);
}

}  // namespace

std::string ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    // Looked at before it is opened: opening a device can have effects of its own.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) throw FileError::System(errno);
    RefuseUnlessRegular(before);
    // Not blocking all the same: the path may have become a pipe since.
    ReadDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) throw FileError::System(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError::System(errno);
    RefuseUnlessRegular(info);
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) throw FileError::TooLarge(maxBytes);

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError::System(errno);
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the limit too.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) throw FileError::TooLarge(maxBytes);
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace safe_files
