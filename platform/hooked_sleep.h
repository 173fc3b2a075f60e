// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace platform {

// Waits for timeout, calling the blocking hook at least every hookInterval.
void SleepWithHook(std::chrono::milliseconds timeout, std::chrono::milliseconds hookInterval);

}  // namespace platform
