#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/device_wait.h"
#include "platform/file_error.h"

namespace platform {

static_assert(kReadAccess == R_OK && kWriteAccess == W_OK, "access modes as access() takes them");

std::optional<DeviceWaitReason> DeviceObstacle(const std::string& path, int accessMode) {
    if (::faccessat(AT_FDCWD, path.c_str(), accessMode, AT_EACCESS) == 0) return std::nullopt;
    const int error = errno;
    if (error == ENOENT) return DeviceWaitReason::Appear;
    if (error == EACCES || error == EPERM) return DeviceWaitReason::BecomeAccessible;
    throw FileError::FromSystemError(error, path);
}

}  // namespace platform
