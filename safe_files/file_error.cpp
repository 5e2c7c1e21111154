/*
 * Turns errno values and file types into short Chinese reasons and builds the FileError that
 * carries them. The static functions pair a problem with its reason, fill the field that belongs
 * to it and leave the other numbers 0; the reason becomes what(). A folder's type borrows the
 * words for EISDIR, so both ways of reporting it read alike.
 */
#include "safe_files/file_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace safe_files {

std::string SystemReason(int error) {
    // On Linux EWOULDBLOCK equals EAGAIN and ENOTSUP equals EOPNOTSUPP, so adding either as a
    // further case would be a duplicate and not compile.
    switch (error) {
        case EACCES:
        case EPERM: return "没有权限";
        case ENOENT: return "文件或文件夹不存在";
        case ENOTDIR: return "路径中有一部分不是文件夹";
        case EISDIR: return "这是一个文件夹";
        case ENOSPC:
        case EDQUOT: return "磁盘空间不足";
        case EROFS: return "磁盘是只读的";
        case ENAMETOOLONG: return "文件名或路径太长";
        case ELOOP: return "符号链接太多或形成了循环，找不到真正的文件";
        case EMFILE:
        case ENFILE: return "打开的文件太多";
        case EIO: return "读写设备出错";
        case EFBIG:
        case EOVERFLOW: return "文件太大";
        case ETXTBSY:
        case EBUSY: return "文件正被占用";
        case EAGAIN: return "文件暂时无法读写（被其他程序占用或锁定）";
        case ENXIO:
        case ENODEV: return "设备不存在或没有连接";
        case EEXIST: return "文件已存在";
        case EXDEV: return "不能在不同的磁盘之间移动文件";
        case EINVAL: return "文件名无效，或文件系统不支持这个操作";
        case EOPNOTSUPP: return "文件系统不支持这个操作";
        case ENOMEM: return "内存不足";
        case EINTR: return "操作被中断";
        case ESTALE: return "网络上的文件已失效";
        case ETIMEDOUT:
        case ECONNRESET:
        case ECONNREFUSED:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EHOSTDOWN: return "网络连接出错";
        case EMLINK: return "链接太多";
        case ENOTEMPTY: return "文件夹不是空的";
        default: break;
    }
    // The last resort names the error the way the system documents it.
    const char* name = ::strerrorname_np(error);
    const char* description = ::strerrordesc_np(error);
    if (name == nullptr) return "未知的系统错误";
    // EPIPE, which has no case above, gives "系统错误 EPIPE（Broken pipe）".
    return std::string("系统错误 ") + name + (description != nullptr ? std::string("（") + description + "）" : "");
}

// Expects the bits already masked with S_IFMT: with permission bits left in, no case matches and
// the general reason comes back.
std::string FileTypeReason(unsigned fileType) {
    switch (fileType) {
        case S_IFDIR: return SystemReason(EISDIR);
        case S_IFIFO: return "这是一个命名管道（FIFO），不是普通文件";
        case S_IFCHR:
        case S_IFBLK: return "这是一个设备，不是普通文件";
        case S_IFSOCK: return "这是一个套接字，不是普通文件";
        case S_IFLNK: return "这是一个符号链接，不是普通文件";
        default: return "这不是普通文件";
    }
}

FileError::FileError(FileProblem problem, std::string reason, int systemError, unsigned fileType, std::uint64_t limit)
    : std::runtime_error(std::move(reason)),
      problem_(problem),
      systemError_(systemError),
      fileType_(fileType),
      limit_(limit) {}

// The braces call the private constructor, which must stay non-explicit for this to compile.
FileError FileError::System(int error) { return {FileProblem::kSystemError, SystemReason(error), error, 0, 0}; }

FileError FileError::NotARegularFile(unsigned fileType) {
    return {FileProblem::kNotARegularFile, FileTypeReason(fileType), 0, fileType, 0};
}

FileError FileError::ReadOnlyTarget() { return {FileProblem::kReadOnlyTarget, kReadOnlyTargetReason, 0, 0, 0}; }

FileError FileError::TooLarge(std::uint64_t limit) {
    // Whole units of 1024 * 1024 bytes, rounded down: 20971520 reads "20 MB", while limit() keeps
    // the exact bytes.
    return {FileProblem::kTooLarge, "文件超过" + std::to_string(limit / (1024 * 1024)) + " MB", 0, 0, limit};
}

}  // namespace safe_files
