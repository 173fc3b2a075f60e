#pragma once

#include <chrono>
#include <cstdint>

#include "engine/destination.h"
#include "engine/transfer_procedure.h"

namespace testing_support {

// Transfer settings whose waits end within a test's patience: a dead device fails in a
// fraction of a second instead of a minute.
inline engine::TransferSettings QuickSettings(std::uint16_t port = engine::kDevicePort) {
    engine::TransferSettings settings;
    settings.port = port;
    settings.limits.connectTimeout = std::chrono::milliseconds(1000);
    settings.limits.sendStallTimeout = std::chrono::milliseconds(300);
    settings.limits.closeLinger = std::chrono::milliseconds(300);
    settings.limits.hookInterval = std::chrono::milliseconds(10);
    return settings;
}

}  // namespace testing_support
