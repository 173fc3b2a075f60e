// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/precise_timers.h"

#include <windows.h>
//
#include <timeapi.h>

#include <mutex>

namespace platform {

void AskForPreciseTimers() {
    // Timers of a millisecond instead of the default tick of about 15.6 ms, for the whole
    // process and for its lifetime: every paced transfer asks, and asking again would only
    // add to a count that must be matched. A refusal leaves the waits as they were.
    static std::once_flag asked;
    std::call_once(asked, [] { ::timeBeginPeriod(1); });
}

}  // namespace platform
