// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "platform/port_info.h"

namespace platform {

// The serial and parallel ports as udev describes them, with the stable names and USB
// identities of its database. In no particular order; empty when libudev cannot start.
std::vector<PortInfo> ListUdevPorts();

}  // namespace platform
