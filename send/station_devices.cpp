// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/station_devices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/port_list.h"
#include "platform/usb_target.h"

namespace sender {

namespace {

namespace fs = std::filesystem;

// Finds the local devices that a station's patterns match at one moment, keeping nothing between
// calls. PresentStationDevices sorts each pattern by KindOfStationPattern: usb: identities are
// compared with the listed ports, path patterns with the names in one directory, and network
// patterns add nothing here. Both ways give each device a key from KeyOf, and the last step uses
// the keys to keep one entry per board.
bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// The "serial:" prefix keeps a serial number apart from a path used as a key. A board with serial
// A1B2C3 gets "serial:A1B2C3" whichever name reached it; without a serial number the path itself
// is the key.
std::string KeyOf(const std::string& serialNumber, const std::string& path) {
    return serialNumber.empty() ? path : "serial:" + serialNumber;
}

// The port that the path opens, for its serial number and by-id name; a name the system
// does not list is the stable name itself, as the pattern was written to match it.
StationDevice DeviceAt(const std::string& path, std::size_t pattern,
                       const std::vector<platform::PortInfo>& ports) {
    StationDevice device;
    device.path = path;
    device.byIdPath = path;
    device.pattern = pattern;
    if (const std::optional<platform::PortInfo> port = platform::FindListedPort(path, ports)) {
        device.serialNumber = port->serialNumber;
        if (!port->byIdPath.empty()) device.byIdPath = port->byIdPath;
    }
    device.key = KeyOf(device.serialNumber, path);
    return device;
}

void AddUsbMatches(const std::string& pattern, std::size_t index,
                   const std::vector<platform::PortInfo>& ports,
                   std::vector<StationDevice>& devices) {
    const platform::UsbIdentity wanted = platform::ParseUsbTarget(pattern);
    for (const platform::PortInfo& port : ports) {
        if (port.vendorId != wanted.vendorId || port.productId != wanted.productId) continue;
        // A pattern without a serial number takes every port of that vendor and product, so one
        // pattern can add several devices.
        if (!wanted.serialNumber.empty() && port.serialNumber != wanted.serialNumber) continue;
        StationDevice device;
        device.path = port.devicePath;
        device.serialNumber = port.serialNumber;
        device.byIdPath = port.byIdPath;
        device.pattern = index;
        device.key = KeyOf(port.serialNumber, port.devicePath);
        devices.push_back(device);
    }
}

void AddPathMatches(const std::string& pattern, std::size_t index, const std::string& byIdDirectory,
                    const std::vector<platform::PortInfo>& ports,
                    std::vector<StationDevice>& devices) {
    // Only the last part is matched with wildcards; the directory before it is taken literally.
    // "usb-FTDI_*" is looked for in byIdDirectory, "/dev/ttyUSB*" in /dev.
    const fs::path full = pattern.find('/') == std::string::npos
                              ? fs::u8path(byIdDirectory) / fs::u8path(pattern)
                              : fs::u8path(pattern);
    const std::string namePattern = full.filename().u8string();
    std::vector<std::string> names;
    std::error_code failed;
    // The error_code forms keep a missing directory from throwing: the loop then ends at once and
    // the pattern matches nothing.
    for (fs::directory_iterator entry(full.parent_path(), failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const std::string name = entry->path().filename().u8string();
        // A link whose device is gone is no board.
        if (WildcardMatch(namePattern, name) && fs::exists(entry->path(), failed))
            names.push_back(entry->path().u8string());
        // The loop stops on failed, so an error left by the check of one entry must be cleared
        // before the next is read.
        failed.clear();
    }
    // A directory is read in no set order; sorting makes the result the same from one look to the
    // next.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) devices.push_back(DeviceAt(name, index, ports));
}

}  // namespace

StationPatternKind KindOfStationPattern(const std::string& pattern) {
    if (platform::IsUsbTarget(pattern)) return StationPatternKind::Usb;
    // "ttyUSB*" and "/dev/ttyUSB0" are paths, while a plain "board1" has neither slash nor
    // wildcard and is a network name.
    if (pattern.find('/') != std::string::npos || HasWildcard(pattern))
        return StationPatternKind::Path;
    return StationPatternKind::Network;
}

std::string StationByIdDirectory() {
    const char* directory = std::getenv("BRINDLECAST_BY_ID_DIR");
    // A variable that is set but empty counts as unset.
    return directory && *directory ? directory : "/dev/serial/by-id";
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // The classic two-pointer match: a * remembers where to resume when what follows fails.
    std::size_t p = 0;
    std::size_t n = 0;
    std::optional<std::size_t> star;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star) {
            // The star takes one more character and the rest is tried again. With "a*c" and
            // "abcc", the star first takes nothing, then "b", then "bc", after which the last "c"
            // matches.
            p = *star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so only stars, which can match nothing, may remain: "ab?" fails on
    // "ab".
    return p == pattern.size();
}

std::vector<StationDevice> PresentStationDevices(const std::vector<std::string>& patterns,
                                                 const std::vector<platform::PortInfo>& ports,
                                                 const std::string& byIdDirectory) {
    std::vector<StationDevice> devices;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (KindOfStationPattern(patterns[i]) == StationPatternKind::Usb)
            AddUsbMatches(patterns[i], i, ports, devices);
        else if (KindOfStationPattern(patterns[i]) == StationPatternKind::Path)
            AddPathMatches(patterns[i], i, byIdDirectory, ports, devices);
    }
    // A board that two patterns match, or that both its names reach, is one board.
    std::set<std::string> seen;
    // The earliest device with a key stays, so a board keeps the place of the first pattern that
    // matched it.
    devices.erase(std::remove_if(
                      devices.begin(), devices.end(),
                      [&](const StationDevice& device) { return !seen.insert(device.key).second; }),
                  devices.end());
    return devices;
}

}  // namespace sender
