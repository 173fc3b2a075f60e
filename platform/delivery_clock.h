// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

// When a connection last made progress towards its device, for the stall bound: the device
// acknowledged more, or had nothing outstanding. Bytes the system takes only fill its
// buffers and are no progress of their own, so that one bound runs across every wait of a
// send and of its close. Where the system counts nothing, a byte taken is all there is to go
// by.
class DeliveryClock {
  public:
    using Clock = std::chrono::steady_clock;

    DeliveryClock() : last_(Clock::now()) {}

    // Takes a look: handedOver is every byte the system has taken, pending what of them the
    // device has not acknowledged (none where the system cannot tell). Returns the time of
    // the last progress.
    Clock::time_point Look(std::uint64_t handedOver, std::optional<std::uint64_t> pending);

  private:
    Clock::time_point last_;
    std::uint64_t handedOverSeen_ = 0;
    std::uint64_t acknowledged_ = 0;
    bool idle_ = true;
};

}  // namespace platform
