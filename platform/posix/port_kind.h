// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

#include "platform/port_info.h"

namespace platform {

// What a device of a sysfs class is to a user, or nothing when it is no port one sends to:
// virtual terminals and pseudo-terminals have no parent device, and a ttyS line whose UART
// type is 0 has no hardware behind it. A USB printer adapter (usbmisc lp*) is a parallel
// port as users meet it.
std::optional<PortKind> ClassifyPort(std::string_view subsystem, std::string_view kernelName,
                                     bool hasParentDevice, std::string_view uartType);

// True for a bus that is a layer of the kernel's own rather than the port's driver, which is
// passed over when naming the driver (serial-base, between a UART and its tty).
bool IsDriverLayerBus(std::string_view subsystem);

}  // namespace platform
