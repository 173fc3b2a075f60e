// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// The read end of a pipe that becomes readable once the user or the system has asked the
// program to stop, or -1 while nothing watches for that (see InterruptionWatch, which
// registers it). A wait that polls it as well needs no periodic look at a flag.
int InterruptionEvent();
void SetInterruptionEvent(int fd);

}  // namespace platform
