// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Makes this thread's timed waits end as close to their time as the system can: a pacing
// delay of a few milliseconds, thousands of times over, must not grow by the tens of
// microseconds a sleep may otherwise be late by.
void AskForPreciseTimers();

}  // namespace platform
