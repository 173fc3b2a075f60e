#include "platform/stall_errors.h"

#include <cstdio>

namespace platform {

FileError DeviceStalled(const std::string& path, std::chrono::milliseconds stall, int errorNumber) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(stall.count()) / 1000.0);
    return FileError(FileErrorCause::HardIO, path, errorNumber,
                     std::string("The device accepted no data for ") + seconds +
                         " s; it may be switched off, disconnected or holding off flow control.");
}

FileError LineStalled(const std::string& path, int errorNumber) {
    return FileError(FileErrorCause::HardIO, path, errorNumber,
                     "The serial line sent nothing for a long time; the device may be switched "
                     "off or holding off flow control.");
}

}  // namespace platform
