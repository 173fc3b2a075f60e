// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <chrono>

namespace platform {

enum class WaitResult { Signalled, TimedOut, Failed };

// Waits until handle is signalled or timeout passes, calling the blocking hook at least
// every hookInterval, counted across waits. A window message that arrives ends a slice
// early, so that the hook may handle it without waiting out the slice. A null handle only
// waits. Failed leaves the reason in GetLastError().
WaitResult WaitWithHook(HANDLE handle, std::chrono::milliseconds timeout,
                        std::chrono::milliseconds hookInterval);

}  // namespace platform
