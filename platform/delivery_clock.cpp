// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/delivery_clock.h"

#include <algorithm>

namespace platform {

// Judges from two byte counts when the device last moved forward, carrying the highest
// acknowledged count and the idle state from one look to the next. With 100 bytes handed over and
// 40 pending, 60 count as acknowledged.
DeliveryClock::Clock::time_point DeliveryClock::Look(std::uint64_t handedOver,
                                                     std::optional<std::uint64_t> pending) {
    bool progressed = false;
    if (!pending) {
        progressed = handedOver > handedOverSeen_;
    } else {
        // The min keeps the unsigned subtraction from wrapping when pending is larger than
        // handedOver.
        const std::uint64_t acknowledged = handedOver - std::min(*pending, handedOver);
        // Bytes taken while nothing was outstanding start the device's time afresh.
        progressed = acknowledged > acknowledged_ || idle_ || *pending == 0;
        // The mark never falls, so regaining a count already reached is no progress.
        acknowledged_ = std::max(acknowledged_, acknowledged);
        // Set only after the test above, which needs the idle state of the previous look.
        idle_ = *pending == 0;
    }
    handedOverSeen_ = handedOver;
    if (progressed) last_ = Clock::now();
    return last_;
}

}  // namespace platform
