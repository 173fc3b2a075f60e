// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/port_info.h"

namespace platform {

struct PortAccessCheck {
    PortAccess access = PortAccess::NoNode;
    // Set for PortAccess::NeedsGroup.
    std::string group;
};

// Whether this process may open nodePath for reading and writing, and if not, which group
// would let it.
PortAccessCheck CheckPortAccess(const std::string& nodePath);

}  // namespace platform
