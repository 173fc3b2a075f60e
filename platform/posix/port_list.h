// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "platform/port_info.h"
#include "platform/port_list.h"
#include "platform/posix/sysfs_ports.h"

namespace platform {

// ListPorts() reads udev where it runs and sysfs alone where it does not. This reads sysfs
// alone under other roots, in the same order.
std::vector<PortInfo> ListPorts(const PortRoots& roots);

}  // namespace platform
