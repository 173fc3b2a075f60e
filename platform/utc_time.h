// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>

namespace platform {

// The calendar time in UTC of a time since the epoch, safely from any thread.
std::tm UtcCalendarTime(std::time_t time);

}  // namespace platform
