// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/transfer_log.h"

#include <cstdio>
#include <ctime>

#include "platform/utc_time.h"

namespace sender {

// Splits the time into whole seconds, which become the calendar fields, and the milliseconds left
// over, then formats both as one string.
std::string UtcTimestamp(std::chrono::system_clock::time_point time) {
    const auto sinceEpoch = time.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    // Only the part below a second remains: 1500 ms since the epoch gives 1 second and 500 here.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::tm utc = platform::UtcCalendarTime(static_cast<std::time_t>(seconds.count()));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

}  // namespace sender
