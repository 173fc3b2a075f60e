// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/port_info.h"

namespace platform {

// Where the kernel's device tree and the device nodes are; other roots serve tests.
struct PortRoots {
    std::string sys = "/sys";
    std::string dev = "/dev";
};

// The serial and parallel ports that sysfs alone describes, for where udev keeps no
// database: device nodes from each device's uevent, stable names from the symbolic links
// under dev/serial/by-id, USB identities from the USB device above each port. In no
// particular order.
std::vector<PortInfo> ListSysfsPorts(const PortRoots& roots);

}  // namespace platform
