#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_error.h"

namespace platform {

// The failures of a wait on the device at path that saw no progress for stall. timedOut is
// the system's own number for a timeout, kept with the error.

// The device took no byte.
FileError NothingAcceptedError(const std::string& path, std::chrono::milliseconds stall,
                               int timedOut);

// The device acknowledged none of the last bytes sent: bytes of them, where the system
// counts them.
FileError NothingAcknowledgedError(const std::string& path, std::optional<std::uint64_t> bytes,
                                   std::chrono::milliseconds stall, int timedOut);

}  // namespace platform
