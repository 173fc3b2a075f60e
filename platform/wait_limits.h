// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace platform {

// Bounds on every wait of a transfer, so that a dead device or network can never
// hold the program for ever. Tests shorten them; users have no setting for them.
struct WaitLimits {
    // A connect that has not completed by then fails as timed out.
    std::chrono::milliseconds connectTimeout{30'000};
    // A write, or a drain of a serial line, that makes no progress for this long fails.
    std::chrono::milliseconds sendStallTimeout{60'000};
    // How long a graceful close waits for the device to close its side.
    std::chrono::milliseconds closeLinger{2'000};
    // The longest time between two calls of the blocking hook while waiting.
    std::chrono::milliseconds hookInterval{50};
};

}  // namespace platform
