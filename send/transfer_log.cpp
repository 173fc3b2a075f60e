#include "send/transfer_log.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_error.h"

namespace sender {

using platform::FileError;

TransferLog::TransferLog(const std::string& path)
    : path_(path),
      fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666)) {
    if (!fd_) throw FileError::FromSystemError(errno, path_);
}

void TransferLog::Append(const std::string& line) {
    ssize_t written;
    do {
        written = ::write(fd_.Get(), line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) throw FileError::FromSystemError(errno, path_);
    // The rest cannot follow in a second write: another process may have appended between.
    if (static_cast<size_t>(written) != line.size())
        throw FileError(platform::FileErrorCause::DiskFull, path_, ENOSPC,
                        "Only " + std::to_string(written) + " of the line's " +
                            std::to_string(line.size()) + " bytes could be appended.");
}

std::string UtcTimestamp(std::chrono::system_clock::time_point time) {
    const auto sinceEpoch = time.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const time_t whole = static_cast<time_t>(seconds.count());
    tm utc{};
    ::gmtime_r(&whole, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

}  // namespace sender
