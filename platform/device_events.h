#pragma once

#include <chrono>
#include <memory>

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

  private:
    struct Listener;
    std::unique_ptr<Listener> listener_;
};

}  // namespace platform
