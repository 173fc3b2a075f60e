// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstring>

#include "platform/file_error.h"
#include "platform/posix/device_advice.h"
#include "platform/system_error_text.h"

namespace platform {

FileErrorCause CauseFromSystemError(int error) {
    switch (error) {
        case 0:
            return FileErrorCause::None;
        // ENXIO and ENODEV come from a node that exists with no device behind it, which counts as
        // not found.
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return FileErrorCause::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return FileErrorCause::BadPath;
        case EMFILE:
        case ENFILE:
            return FileErrorCause::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return FileErrorCause::AccessDenied;
        case EBADF:
            return FileErrorCause::InvalidFile;
        case ESPIPE:
            return FileErrorCause::BadSeek;
        case EIO:
            return FileErrorCause::HardIO;
        // A lock asked for without waiting fails with this when another holder has it. On Linux
        // EAGAIN is the same number, so a case of its own would not compile.
        case EWOULDBLOCK:
            return FileErrorCause::SharingViolation;
        case ENOLCK:
        case EDEADLK:
            return FileErrorCause::LockViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FileErrorCause::DiskFull;
        default:
            return FileErrorCause::Generic;
    }
}

// EPIPE can arrive here as an error because InitSockets() ignores SIGPIPE.
bool IsConnectionLoss(int error) {
    return error == ECONNRESET || error == ECONNABORTED || error == EPIPE;
}

// The text is copied into a string at once, since a later strerror call may overwrite the buffer
// it points to.
std::string SystemErrorText(int errorNumber) { return std::strerror(errorNumber); }

std::string AccessRemedy(const std::string& path) { return AccessAdvice(path); }

std::string InUseRemedy(const std::string& path) { return InUseAdvice(path); }

}  // namespace platform
