// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/port_info.h"

namespace platform {

// Every serial and parallel port of this machine as the system describes it. Serial ports
// first, each kind in the natural order of its device paths (ttyS2 before ttyS10, COM2
// before COM10).
std::vector<PortInfo> ListPorts();

// The port among ports that path opens: by its device path or by-id name, or as the same
// file as either (a link to it, for one). Nothing for a path that is no listed port.
std::optional<PortInfo> FindListedPort(const std::string& path, const std::vector<PortInfo>& ports);
// The same among this machine's ports.
std::optional<PortInfo> FindListedPort(const std::string& path);

}  // namespace platform
