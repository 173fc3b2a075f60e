// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct DeviceHolder {
    pid_t pid = 0;
    std::string program;
};

// The other processes that have path open, found as fuser finds them: each descriptor under
// /proc/*/fd that leads to the same device or file. Processes of other users are hidden
// from an unprivileged caller; hidden tells whether any could not be looked into.
struct DeviceHolders {
    std::vector<DeviceHolder> seen;
    bool hidden = false;
};
DeviceHolders FindHolders(const std::string& path);

// The pids of running processes whose program name is program.
std::vector<pid_t> ProcessesNamed(const std::string& program);

}  // namespace platform
