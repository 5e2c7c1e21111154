#pragma once

#include <sys/stat.h>

#include <string>

namespace safe_files {

// Where a save of a path really goes.
//
// A symbolic link is followed to the file it names, and that file is replaced
// while the link stays as it is: whoever made the link meant the file behind
// it (a roster kept in a project folder, linked from the desktop), and
// replacing the link by a plain file would part the two without a word.
struct WriteTarget {
    std::string folder;  // the folder the file is in ("." for a bare name)
    std::string name;    // the file's name in it
    bool exists = false;
    struct stat info {};  // of the existing file
};

// Follows the links, then refuses a path that cannot be replaced by a file:
// a folder (EISDIR), a pipe, device or socket (kNotARegularFile), a read-only
// file (kReadOnlyTarget: no write permission for anyone, or none for this
// user), a loop of links (ELOOP). Throws FileError.
WriteTarget ResolveWriteTarget(const std::string& path);

}  // namespace safe_files
