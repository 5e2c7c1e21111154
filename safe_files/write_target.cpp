/*
 * Finds the file that a save has to replace, following symbolic links one at a time. Each round of
 * ResolveWriteTarget splits the current path into folder and name, then returns, throws, or goes
 * on with the link's destination. Walking the links here yields the final file's own folder, where
 * the save creates its new file.
 */
#include "safe_files/write_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "safe_files/file_error.h"

namespace safe_files {
namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LinkContents(const std::string& link, const struct stat& info) {
    // A link's st_size is normally the length of its contents, but some file systems, such as
    // /proc, report 0; then 255 is the first guess.
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    for (;;) {
        const ssize_t got = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (got < 0) throw FileError::System(errno);
        // readlink cuts silently, so a full buffer may hold a cut path; the spare byte lets an
        // exact fit pass on the first read.
        if (static_cast<std::size_t>(got) < buffer.size()) return {buffer.data(), static_cast<std::size_t>(got)};
        buffer.resize(buffer.size() * 2);  // the link changed meanwhile
    }
}

bool IsReadOnly(const std::string& path, const struct stat& info) {
    // Marked read-only counts even for a user (root) the system would let write.
    if ((info.st_mode & 0222) == 0) return true;
    // AT_EACCESS asks for the effective user, the one that opening a file would be judged by.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return false;
    if (errno == EACCES || errno == EPERM) return true;
    throw FileError::System(errno);  // a read-only disk says so itself
}

}  // namespace

WriteTarget ResolveWriteTarget(const std::string& path) {
    if (path.empty() || path.back() == '/') throw FileError::System(path.empty() ? ENOENT : EISDIR);
    std::string current = path;
    for (int links = 0;; ++links) {
        const std::string name = NameOf(current);
        if (name == "." || name == "..") throw FileError::System(EISDIR);
        WriteTarget target{FolderOf(current), name};
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            // Also reached through a link whose destination is missing: the new file is then made
            // at the destination, not in place of the link.
            if (errno == ENOENT) return target;  // a new file (its folder is checked when it is created)
            throw FileError::System(errno);
        }
        if (S_ISLNK(info.st_mode)) {
            // Forty links are followed; a forty-first ends in ELOOP.
            if (links == kMaxLinks) throw FileError::System(ELOOP);
            const std::string destination = LinkContents(current, info);
            if (destination.empty()) throw FileError::System(ENOENT);
            // A relative destination counts from the link's own folder: /a/link holding ../b/f
            // becomes /a/../b/f.
            current = destination.front() == '/' ? destination : target.folder + "/" + destination;
            continue;
        }
        const unsigned type = info.st_mode & S_IFMT;
        if (type == S_IFDIR) throw FileError::System(EISDIR);
        if (type != S_IFREG) throw FileError::NotARegularFile(type);
        if (IsReadOnly(current, info)) throw FileError::ReadOnlyTarget();
        target.exists = true;
        target.info = info;
        return target;
    }
}

}  // namespace safe_files
