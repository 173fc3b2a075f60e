// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "send/send_job.h"
#include "send/station_devices.h"
#include "send/target.h"
#include "send/target_result.h"

namespace sender {

// What a station flashes and until when.
struct StationSettings {
    // usb:VID:PID[:SERIAL] identities and by-id patterns.
    std::vector<std::string> patterns;
    // Boards to flash before the station ends; 0 for no end but an interruption.
    unsigned count = 0;
    // The network devices among the patterns, by the pattern's place.
    std::map<std::size_t, Target> networkTargets;
    // The longest time between two looks at the devices; udev's events wake it sooner.
    std::chrono::milliseconds lookInterval{250};
    // How often a network device flashed already is asked whether it is still up: a
    // connection it accepts is closed at once, unused.
    std::chrono::milliseconds probeInterval{1000};
};

// Called on the board's own thread as each board ends.
using BoardEnded =
    std::function<void(const StationDevice& device, const Target& target, const TargetResult&)>;
// Says why the source is no longer what was checked, or nothing while it still is.
using SourceCheck = std::function<std::string()>;
// Says that a board flashed before went away, so that it may be flashed again.
using BoardGone = std::function<void(const StationDevice& device)>;

struct StationOutcome {
    std::vector<TargetResult> results;
    // Why the station stopped before its count, other than an interruption; else empty.
    std::string stopped;
};

// Flashes job to every device that patterns match as it appears, each on a thread of its own,
// once per appearance: a board is flashed again only after it went away. A network device
// appears when it accepts a connection, and has gone away once it refused one (it rebooted);
// a connection it refuses or cannot take is no board. Ends once count
// boards have ended, on an interruption, or when recheck finds the source changed; waits for
// the boards in progress in any case.
StationOutcome RunStation(const SendJob& job, const StationSettings& settings,
                          const BoardEnded& ended, const BoardGone& gone,
                          const SourceCheck& recheck);

}  // namespace sender
