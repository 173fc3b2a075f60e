// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace platform {

// What tells a wait for a device that the system's devices changed: udev's events where
// udev runs, none where the system announces nothing a wait could use.
class DeviceEvents {
  public:
    DeviceEvents();
    ~DeviceEvents();
    DeviceEvents(const DeviceEvents&) = delete;
    DeviceEvents& operator=(const DeviceEvents&) = delete;

    // Whether events arrive at all; without them a wait can only look again now and then.
    bool Arrive() const;

    // Waits up to slice for an event, calling the blocking hook at least every
    // hookInterval, and takes every event that has arrived: each only says that it is time
    // to look again.
    void WaitUpTo(std::chrono::milliseconds slice, std::chrono::milliseconds hookInterval);

    // Asks to be told of every change that could make path appear or become accessible (it,
    // or a directory on the way to it, made, removed, renamed or given another mode; for a
    // usb: identity, a device plugged in), and of a request to stop the program. Returns
    // whether the system tells all of that, so that a wait needs no look now and then;
    // nothing is asked for where it does not.
    bool Watch(const std::string& path);
    // Where Watch returned true: blocks up to timeout until something it asked for happens,
    // with no wake-up in between, then calls the blocking hook once (which raises for a
    // request to stop).
    void WaitForChange(std::chrono::milliseconds timeout);

  private:
    struct Listener;
    std::unique_ptr<Listener> listener_;
    // Whether what Watch was given last is a usb: identity.
    bool usbOnly_ = false;
};

}  // namespace platform
