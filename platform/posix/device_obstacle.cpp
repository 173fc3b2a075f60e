// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/device_wait.h"
#include "platform/file_error.h"
#include "platform/posix/fifo_writer_hold.h"

namespace platform {

namespace {

// Opening a FIFO to write without waiting fails with ENXIO until a program reads it; an
// open that succeeds is held until the target's own open.
bool FifoWithoutReader(const std::string& path, int accessMode) {
    struct stat status {};
    if (accessMode != kWriteAccess || ::stat(path.c_str(), &status) != 0 ||
        !S_ISFIFO(status.st_mode))
        return false;
    UniqueFd writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!writer) return errno == ENXIO;
    HoldFifoWriter(path, std::move(writer));
    return false;
}

}  // namespace

static_assert(kReadAccess == R_OK && kWriteAccess == W_OK, "access modes as access() takes them");

std::optional<DeviceWaitReason> DeviceObstacle(const std::string& path, int accessMode) {
    if (::faccessat(AT_FDCWD, path.c_str(), accessMode, AT_EACCESS) == 0)
        return FifoWithoutReader(path, accessMode) ? std::optional(DeviceWaitReason::GetReader)
                                                   : std::nullopt;
    const int error = errno;
    if (error == ENOENT) return DeviceWaitReason::Appear;
    if (error == EACCES || error == EPERM) return DeviceWaitReason::BecomeAccessible;
    throw FileError::FromSystemError(error, path);
}

}  // namespace platform
