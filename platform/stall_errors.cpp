// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stall_errors.h"

#include <cstdio>

namespace platform {

namespace {

// Builds the file errors for a device or line that stops making progress, and for a reset after
// the last byte. Each carries the HardIO cause, the path and the system's error number. Those for
// a wait that ran out also get a kind, "stalled" or "unacknowledged", which tells them apart
// without reading the text.
std::string Seconds(std::chrono::milliseconds time) {
    char text[32];
    // %g drops trailing zeros: 1500 ms gives "1.5" and 30000 ms gives "30".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(time.count()) / 1000.0);
    return text;
}

}  // namespace

FileError DeviceStalled(const std::string& path, std::chrono::milliseconds stall, int errorNumber) {
    return FileError(FileErrorCause::HardIO, path, errorNumber,
                     "The device accepted no data for " + Seconds(stall) +
                         " s; it may be switched off, disconnected or holding off flow control.")
        .WithKind("stalled");
}

// Takes no stall time, so the text names no figure.
FileError LineStalled(const std::string& path, int errorNumber) {
    return FileError(FileErrorCause::HardIO, path, errorNumber,
                     "The serial line sent nothing for a long time; the device may be switched "
                     "off or holding off flow control.")
        .WithKind("stalled");
}

FileError NothingAcknowledgedError(const std::string& path, std::optional<std::uint64_t> bytes,
                                   std::chrono::milliseconds stall, int errorNumber) {
    // An empty count leaves the number out, while a count of 0 would still be printed as "0
    // bytes".
    const std::string what =
        bytes ? "the last " + std::to_string(*bytes) + " bytes sent" : "the last bytes sent";
    return FileError(FileErrorCause::HardIO, path, errorNumber,
                     "The device did not acknowledge " + what + " within " + Seconds(stall) +
                         " s, so they may not have arrived; the link may be down or the device "
                         "may have stopped.")
        .WithKind("unacknowledged");
}

// Sets no kind, since this is no wait that ran out: the bytes arrived, and only what the device
// did with them is in doubt.
FileError ResetAfterEveryByteAcknowledged(const std::string& path, int errorNumber) {
    return FileError(FileErrorCause::HardIO, path, errorNumber,
                     "The device reset the connection after it had acknowledged every byte of "
                     "the stream; it may have refused the download or failed while storing it. "
                     "Check the device's own report before relying on it.");
}

}  // namespace platform
