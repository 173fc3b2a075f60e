// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/exit_status.h"

#include "platform/interruption_watch.h"

namespace sender {

namespace {

// Ranks outcomes so that two can be combined into one, and turns a status into the number a script
// sees. Refused, SourceUnreadable and Usage tie at 2 here although their exit codes differ.
int Weight(ExitStatus status) {
    switch (status) {
        case ExitStatus::Success:
            return 0;
        case ExitStatus::TargetFailed:
            return 1;
        case ExitStatus::Refused:
        case ExitStatus::SourceUnreadable:
        case ExitStatus::Usage:
            return 2;
        case ExitStatus::Interrupted:
            break;
    }
    return 3;
}

}  // namespace

int Code(ExitStatus status) {
    if (status != ExitStatus::Interrupted) return static_cast<int>(status);
    // Without a recorded signal the enum's 130 stands; signal 15 gives 128 + 15 = 143.
    const int signal = platform::InterruptionWatch::RequestSignal();
    return signal > 0 ? 128 + signal : static_cast<int>(status);
}

ExitStatus Combine(ExitStatus first, ExitStatus second) {
    // Strictly greater, so the first status stays on a tie: Usage with Refused gives Usage.
    return Weight(second) > Weight(first) ? second : first;
}

}  // namespace sender
