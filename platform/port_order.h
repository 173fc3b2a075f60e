// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "platform/port_info.h"

namespace platform {

// Serial ports first, each kind in the natural order of its device paths, so that ttyS2
// comes before ttyS10.
void SortPorts(std::vector<PortInfo>& ports);

}  // namespace platform
