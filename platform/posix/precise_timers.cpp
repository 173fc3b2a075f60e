// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/precise_timers.h"

#include <sys/prctl.h>

namespace platform {

void AskForPreciseTimers() {
    // One nanosecond of slack instead of the default fifty microseconds; a refusal only
    // leaves the waits as they were.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

}  // namespace platform
