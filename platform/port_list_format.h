// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/port_info.h"

namespace platform {

// The text shown in place of the list when there is no port.
inline constexpr const char* kNoPortFound = "no serial or parallel port found";

// One line per port, without line ends: the name to use (the stable by-id name where there
// is one, then the kernel name in parentheses), the name the system shows, the USB
// identity, the driver and whether this user may open it. A single line of kNoPortFound when ports
// is empty.
std::vector<std::string> FormatPortLines(const std::vector<PortInfo>& ports);

// The ports as a JSON array of objects, one per port, every text the system does not give
// as null, and "friendly_name" where the system gives one; an empty array when there is no
// port.
std::string FormatPortsJson(const std::vector<PortInfo>& ports);

}  // namespace platform
