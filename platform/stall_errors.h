// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_error.h"

namespace platform {

// The failures of waits that made no progress within the stall bound. errorNumber is the
// system's own code for a timeout (ETIMEDOUT, ERROR_TIMEOUT, WSAETIMEDOUT), kept with the
// error.

// A device that took no byte of a write for stall.
FileError DeviceStalled(const std::string& path, std::chrono::milliseconds stall, int errorNumber);

// A serial line whose output queue did not go down while it was drained.
FileError LineStalled(const std::string& path, int errorNumber);

// A device that acknowledged none of the last bytes sent for stall: bytes of them, where the
// system counts them.
FileError NothingAcknowledgedError(const std::string& path, std::optional<std::uint64_t> bytes,
                                   std::chrono::milliseconds stall, int errorNumber);

// A device that reset the connection while it was closed, after it had acknowledged every
// byte of the stream.
FileError ResetAfterEveryByteAcknowledged(const std::string& path, int errorNumber);

}  // namespace platform
