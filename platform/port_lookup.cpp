// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>

#include "platform/port_list.h"

namespace platform {

namespace {

// Finds the listed port that a path opens, trying each port's device path and then its by-id name;
// the first match in list order wins. Equal text matches even without a node on disk. Otherwise
// the filesystem decides, following links, and a failed comparison counts as no match.
bool SameFile(const std::string& path, const std::string& other) {
    // A port without a by-id name has an empty one here, which an empty path would otherwise
    // equal.
    if (other.empty()) return false;
    if (path == other) return true;
    std::error_code failed;
    return std::filesystem::equivalent(std::filesystem::u8path(path),
                                       std::filesystem::u8path(other), failed) &&
           !failed;
}

}  // namespace

std::optional<PortInfo> FindListedPort(const std::string& path,
                                       const std::vector<PortInfo>& ports) {
    for (const PortInfo& port : ports)
        if (SameFile(path, port.devicePath) || SameFile(path, port.byIdPath)) return port;
    return std::nullopt;
}

std::optional<PortInfo> FindListedPort(const std::string& path) {
    return FindListedPort(path, ListPorts());
}

}  // namespace platform
