// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device_events.h"

#include "platform/hooked_sleep.h"

namespace platform {

// Windows announces new ports only to windows and services that register for them; a wait
// for a port looks again every poll interval instead.
struct DeviceEvents::Listener {};

DeviceEvents::DeviceEvents() = default;

DeviceEvents::~DeviceEvents() = default;

bool DeviceEvents::Arrive() const { return false; }

// The system tells no change a console program could wait on without a window.
bool DeviceEvents::Watch(const std::string&) { return false; }

void DeviceEvents::WaitForChange(std::chrono::milliseconds timeout) {
    SleepWithHook(timeout, timeout);
}

void DeviceEvents::WaitUpTo(std::chrono::milliseconds slice,
                            std::chrono::milliseconds hookInterval) {
    SleepWithHook(slice, hookInterval);
}

}  // namespace platform
