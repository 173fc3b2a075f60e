// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/port_list.h"

#include "platform/port_order.h"
#include "platform/posix/udev_ports.h"
#include "platform/posix/udev_running.h"

namespace platform {

std::vector<PortInfo> ListPorts() {
    // Both sources are sorted alike below, so the order does not depend on which one answered.
    std::vector<PortInfo> ports = UdevRunning() ? ListUdevPorts() : ListSysfsPorts(PortRoots{});
    SortPorts(ports);
    return ports;
}

std::vector<PortInfo> ListPorts(const PortRoots& roots) {
    // udev is not asked even where it runs: it knows the live system, not these roots.
    std::vector<PortInfo> ports = ListSysfsPorts(roots);
    SortPorts(ports);
    return ports;
}

}  // namespace platform
