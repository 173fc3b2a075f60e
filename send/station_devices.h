// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/port_info.h"

namespace sender {

// One device a station's patterns match, as it is plugged in now.
struct StationDevice {
    // What tells one board from another across a replug: its USB serial number where the
    // system knows one, else the name that opens it.
    std::string key;
    // The name the station opens it by: a by-id name, or the kernel's device path.
    std::string path;
    std::string serialNumber;
    std::string byIdPath;
    // The pattern it matched, by its place among the patterns given.
    std::size_t pattern = 0;
};

// How a station's pattern picks devices.
enum class StationPatternKind {
    // usb:VID:PID[:SERIAL]: every listed port of that identity.
    Usb,
    // A path with * and ? as wildcards in its last part, such as
    // /dev/serial/by-id/usb-FTDI_*; a name without a slash is looked for in the by-id
    // directory.
    Path,
    // A network device's name or address.
    Network,
};

StationPatternKind KindOfStationPattern(const std::string& pattern);

// The directory a pattern without a slash is looked for in: /dev/serial/by-id, or what
// BRINDLECAST_BY_ID_DIR names (for tests, and for systems that keep the names elsewhere).
std::string StationByIdDirectory();

// Whether name matches pattern, in which * stands for any run of characters and ? for one.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The devices that patterns (usb: and path patterns alone) match among ports and in the
// file system, each once, in the order of the patterns and then of their names.
std::vector<StationDevice> PresentStationDevices(const std::vector<std::string>& patterns,
                                                 const std::vector<platform::PortInfo>& ports,
                                                 const std::string& byIdDirectory);

}  // namespace sender
