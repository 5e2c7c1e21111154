#include "safe_files/safe_file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "safe_files/failure_injection.h"
#include "safe_files/temporary_names.h"
#include "safe_files/write_target.h"

namespace safe_files {
namespace {

// Attempts at a free random name before giving up (each clash is one in 62^10).
constexpr int kMaxNameAttempts = 100;

long SystemWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& targetPath) {
    const WriteTarget target = ResolveWriteTarget(targetPath);
    folderPath_ = target.folder;
    targetName_ = target.name;
    folder_ = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) throw FileError::System(errno);
    try {
        if (targetName_.size() > 255) Fail(ENAMETOOLONG);
        if (const int injected = InjectedFailure(SaveStep::kCreate); injected != 0) Fail(injected);
        RemoveLeftoversOf(folder_, targetName_);
        // Never more open than the file it replaces, even for a moment.
        CreateTemporary(target.exists ? (target.info.st_mode & 0777) : 0666);
        if (target.exists) {
            // Kept where the system lets this user keep them: the owner and
            // group first, as changing them clears set-id bits.
            struct stat created {};
            if (::fstat(fd_, &created) == 0 &&
                (created.st_uid != target.info.st_uid || created.st_gid != target.info.st_gid) &&
                ::fchown(fd_, target.info.st_uid, target.info.st_gid) != 0) {
                // not this user's to give: the new file keeps this user's own
            }
            // Set-id bits are not carried over: writing a file clears them too.
            if (::fchmod(fd_, target.info.st_mode & 01777) != 0 && errno != EPERM) Fail(errno);
        }
    } catch (...) {
        if (fd_ >= 0) ::close(fd_);
        ::close(folder_);
        throw;
    }
}

void SafeFileWriter::CreateTemporary(unsigned mode) {
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const std::string name = TemporaryNameFor(targetName_, RandomNamePart());
        const int fd = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                static_cast<mode_t>(mode));
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw FileError::System(errno);
        }
        // Held until the file is renamed or removed: it tells a later save that
        // this one is alive. A cleaner that came between the creation and the
        // lock has removed the name; then another name is taken.
        struct stat info {};
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
        if (::fstat(fd, &info) == 0 && info.st_nlink > 0) {
            fd_ = fd;
            temporaryName_ = name;
            return;
        }
        ::close(fd);
    }
    throw FileError::System(EEXIST);
}

SafeFileWriter::~SafeFileWriter() {
    Discard();
    if (folder_ >= 0) ::close(folder_);
}

std::string SafeFileWriter::temporaryPath() const { return folderPath_ + "/" + temporaryName_; }

void SafeFileWriter::Discard() noexcept {
    if (done_) return;
    done_ = true;
    if (fd_ < 0) return;
    ::unlinkat(folder_, temporaryName_.c_str(), 0);
    ::close(fd_);  // the lock goes with it, after the name
    fd_ = -1;
}

void SafeFileWriter::Fail(int error) {
    Discard();
    failure_ = FileError::System(error);
    throw *failure_;
}

void SafeFileWriter::Write(std::string_view bytes) { Write(bytes, &SystemWrite); }

void SafeFileWriter::Write(std::string_view bytes, const RawWrite& write) {
    if (failure_) throw *failure_;
    if (done_) Fail(EBADF);
    std::size_t written = 0;
    while (written < bytes.size()) {
        long wrote;
        if (const int injected = InjectedFailure(SaveStep::kWrite); injected != 0) {
            errno = injected;
            wrote = -1;
        } else {
            wrote = write(fd_, bytes.data() + written, bytes.size() - written);
        }
        if (wrote < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (wrote == 0) Fail(EIO);
        written += static_cast<std::size_t>(wrote);
    }
}

void SafeFileWriter::Commit() {
    if (failure_) throw *failure_;
    if (done_) Fail(EBADF);
    // The data on the disk before the name points at it.
    if (const int injected = InjectedFailure(SaveStep::kSync); injected != 0) Fail(injected);
    if (::fsync(fd_) != 0) Fail(errno);
    if (const int injected = InjectedFailure(SaveStep::kRename); injected != 0) Fail(injected);
    if (::renameat(folder_, temporaryName_.c_str(), folder_, targetName_.c_str()) != 0) Fail(errno);
    done_ = true;
    // The new name on the disk too. Best effort: the file is complete and in
    // place already, and some file systems cannot flush a folder.
    ::fsync(folder_);
    ::close(fd_);
    fd_ = -1;
}

void WriteWholeFile(const std::string& targetPath, std::string_view bytes) {
    SafeFileWriter writer(targetPath);
    writer.Write(bytes);
    writer.Commit();
}

}  // namespace safe_files
