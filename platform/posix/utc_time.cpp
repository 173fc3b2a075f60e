// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/utc_time.h"

namespace platform {

// Converts a time to UTC calendar fields; gmtime_r fills the local struct, not a shared static
// one, so concurrent calls do not disturb each other.
std::tm UtcCalendarTime(std::time_t time) {
    std::tm utc{};
    ::gmtime_r(&time, &utc);
    return utc;
}

}  // namespace platform
