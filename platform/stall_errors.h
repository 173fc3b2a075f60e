#pragma once

#include <chrono>
#include <string>

#include "platform/file_error.h"

namespace platform {

// The failures of waits that made no progress within the stall bound. errorNumber is the
// system's own code for a timeout (ETIMEDOUT, ERROR_TIMEOUT).

// A device that took no byte of a write for stall.
FileError DeviceStalled(const std::string& path, std::chrono::milliseconds stall, int errorNumber);

// A serial line whose output queue did not go down while it was drained.
FileError LineStalled(const std::string& path, int errorNumber);

}  // namespace platform
