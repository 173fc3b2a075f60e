#pragma once

#include <vector>

#include "platform/posix/port_info.h"
#include "platform/posix/sysfs_ports.h"

namespace platform {

// Every serial and parallel port of this machine: from udev where it runs, from sysfs alone
// where it does not. Serial ports first, each kind in the natural order of its device paths
// (ttyS2 before ttyS10).
std::vector<PortInfo> ListPorts();

// The same from sysfs alone under other roots.
std::vector<PortInfo> ListPorts(const PortRoots& roots);

}  // namespace platform
