// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/same_file.h"

#include <sys/stat.h>

namespace platform {

bool IsSameFile(int fd, const std::string& path) {
    struct stat named {};
    struct stat opened {};
    // stat follows symbolic links, so a link matches its target; a path that cannot be looked up
    // matches nothing.
    if (::stat(path.c_str(), &named) != 0 || ::fstat(fd, &opened) != 0) return false;
    // Inode numbers repeat across file systems.
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace platform
