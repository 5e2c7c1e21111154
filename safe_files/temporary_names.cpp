/*
 * Builds and recognises the names of a save's new files and clears away those whose save has died.
 * TemporaryNameFor and IsTemporaryNameFor both cut the target's name with KeptPartOf, so the two
 * must change together or leftovers go unrecognised. RemoveLeftoversOf gathers the matching names
 * before it unlinks, then opens, locks and compares each file.
 */
#include "safe_files/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

namespace safe_files {
namespace {

constexpr std::size_t kRandomChars = 10;
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kMaxNameBytes = 255;
// "." + name + "." + random + ".tmp"
constexpr std::size_t kMaxKeptNameBytes = kMaxNameBytes - 2 - kRandomChars - kSuffix.size();
constexpr std::string_view kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The target's name as the new file's name holds it: cut before a UTF-8
// continuation byte so that no character is split.
std::string_view KeptPartOf(std::string_view targetName) {
    if (targetName.size() <= kMaxKeptNameBytes) return targetName;
    // The limit is 255 - 2 - 10 - 4 = 239 bytes, and targetName[end] is the first byte dropped. A
    // three-byte character at offsets 237 to 239 moves end back to 237, so it is left out whole.
    std::size_t end = kMaxKeptNameBytes;
    while (end > 0 && (static_cast<unsigned char>(targetName[end]) & 0xC0) == 0x80) --end;
    return targetName.substr(0, end);
}

bool IsNameChar(char c) { return kNameChars.find(c) != std::string_view::npos; }

// Closes its descriptor at the end of the scope; a negative one is ignored, so a failed open can
// be wrapped before it is checked.
class Closing {
public:
    explicit Closing(int fd) : fd_(fd) {}
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;
    ~Closing() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

std::vector<std::string> LeftoverNames(int folder, std::string_view targetName) {
    std::vector<std::string> names;
    // closedir closes the descriptor given to fdopendir, so a duplicate keeps the caller's open.
    // Both share one read position, hence the rewind before reading.
    const int listing = ::dup(folder);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTemporaryNameFor(entry->d_name, targetName)) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace

std::string TemporaryNameFor(std::string_view targetName, std::string_view randomPart) {
    std::string name = ".";
    name += KeptPartOf(targetName);
    name += '.';
    name += randomPart;
    name += kSuffix;
    return name;
}

bool IsTemporaryNameFor(std::string_view candidate, std::string_view targetName) {
    const std::string_view kept = KeptPartOf(targetName);
    const std::size_t length = 2 + kept.size() + kRandomChars + kSuffix.size();
    // The length is compared first, which keeps the indexing after it in range even for an empty
    // candidate.
    if (candidate.size() != length || candidate[0] != '.' || candidate.substr(1, kept.size()) != kept ||
        candidate[1 + kept.size()] != '.' || !candidate.ends_with(kSuffix))
        return false;
    for (const char c : candidate.substr(2 + kept.size(), kRandomChars))
        if (!IsNameChar(c)) return false;
    return true;
}

std::string RandomNamePart() {
    unsigned char bytes[kRandomChars];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof bytes) {
        std::random_device device;
        // Every byte is drawn again here, including those getrandom had already filled.
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
    }
    std::string part;
    for (const unsigned char byte : bytes) part += kNameChars[byte % kNameChars.size()];
    return part;
}

void RemoveLeftoversOf(int folder, std::string_view targetName) {
    for (const std::string& name : LeftoverNames(folder, targetName)) {
        int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // A leftover may carry a mode without read permission; flock works on a descriptor opened
        // for writing just as well.
        if (fd < 0 && errno == EACCES)
            fd = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // Closing the file drops the lock, so it has to outlive the unlink below. A save that
        // waits for this lock then finds its link count 0 and takes another name.
        const Closing file(fd);
        if (file.get() < 0) continue;
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        // A save that is still writing it holds the lock.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Removed by name only while the name is still the file locked.
        struct stat named {};
        if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino)
            continue;
        ::unlinkat(folder, name.c_str(), 0);
    }
}

}  // namespace safe_files
