#pragma once

#include <vector>

#include "platform/port_info.h"

namespace platform {

// Every serial and parallel port of this machine as the system describes it. Serial ports
// first, each kind in the natural order of its device paths (ttyS2 before ttyS10, COM2
// before COM10).
std::vector<PortInfo> ListPorts();

}  // namespace platform
