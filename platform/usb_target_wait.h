// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/device_wait.h"
#include "platform/port_info.h"

namespace platform {

using PortLister = std::function<std::vector<PortInfo>()>;

// WaitForDevice for a port named by USB identity (usb:VID:PID[:SERIAL]): waits up to timeout
// until a port of that identity is plugged in and may be opened, reporting the target while
// no port matches and the device path while it is not yet accessible, and returns that
// device path. Raises FileError as ResolveUsbTarget does for a malformed or ambiguous
// target, and as WaitForDevice does when the time passes.
std::string WaitForUsbTarget(const std::string& target, std::chrono::milliseconds timeout,
                             const DeviceWaitReport& report, const DeviceWaitOptions& options = {},
                             const PortLister& listPorts = {});

}  // namespace platform
