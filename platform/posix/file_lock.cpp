// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/file_error.h"

namespace platform {

void LockWithoutWaiting(int fd, int operation, const std::string& path) {
    if (::flock(fd, operation | LOCK_NB) == 0) return;
    const int error = errno;
    // LOCK_NB turns a conflicting lock into EWOULDBLOCK instead of a sleep.
    if (error == EWOULDBLOCK) throw FileError(FileErrorCause::SharingViolation, path, error);
    if (error != EINVAL && error != ENOLCK && error != ENOTSUP)
        throw FileError::FromSystemError(error, path);
}

void ClearNonBlocking(int fd, const std::string& path) {
    // The flags are read first so that only O_NONBLOCK is dropped and others, such as O_APPEND,
    // stay. They belong to the open file description, so duplicates of fd block again too.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        throw FileError::FromSystemError(errno, path);
}

}  // namespace platform
