#include "platform/stall_errors.h"

#include <cstdio>

namespace platform {

namespace {

std::string Seconds(std::chrono::milliseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(time.count()) / 1000.0);
    return text;
}

}  // namespace

FileError NothingAcceptedError(const std::string& path, std::chrono::milliseconds stall,
                               int timedOut) {
    return FileError(FileErrorCause::HardIO, path, timedOut,
                     "The device accepted no data for " + Seconds(stall) +
                         " s; it may be switched off, disconnected or holding off flow control.");
}

FileError NothingAcknowledgedError(const std::string& path, std::optional<std::uint64_t> bytes,
                                   std::chrono::milliseconds stall, int timedOut) {
    const std::string what =
        bytes ? "the last " + std::to_string(*bytes) + " bytes sent" : "the last bytes sent";
    return FileError(FileErrorCause::HardIO, path, timedOut,
                     "The device did not acknowledge " + what + " within " + Seconds(stall) +
                         " s, so they may not have arrived; the link may be down or the device "
                         "may have stopped.");
}

}  // namespace platform
