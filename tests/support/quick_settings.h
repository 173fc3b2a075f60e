// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/destination.h"
#include "engine/transfer_settings.h"
#include "platform/wait_limits.h"

namespace testing_support {

// Waits that end within a test's patience: a dead device fails in a fraction of a second
// instead of a minute.
inline platform::WaitLimits QuickLimits() {
    platform::WaitLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(2000);
    limits.sendStallTimeout = std::chrono::milliseconds(300);
    limits.closeLinger = std::chrono::milliseconds(300);
    limits.hookInterval = std::chrono::milliseconds(10);
    return limits;
}

// Transfer settings with those waits, sending to port for a network target.
inline engine::TransferSettings QuickSettings(std::uint16_t port = engine::kDevicePort) {
    engine::TransferSettings settings;
    settings.port = port;
    settings.limits = QuickLimits();
    return settings;
}

}  // namespace testing_support
