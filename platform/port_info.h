// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

enum class PortKind { Serial, Parallel };

// Whether this user may open a port for reading and writing, as its device node's owner,
// group and mode say (on Windows every user may open a port that is present).
enum class PortAccess {
    Allowed,
    // Membership of accessGroup would give access.
    NeedsGroup,
    // No group gives access: only the owner or root may open it.
    Denied,
    // The system knows the port but /dev holds no node for it (a container, for one).
    NoNode,
};

// One serial or parallel port as the system describes it. Texts the system does not give
// are empty.
struct PortInfo {
    PortKind kind = PortKind::Serial;
    // The name that opens it: the kernel's device node, such as /dev/ttyUSB0, or the
    // Windows device name, such as COM3.
    std::string devicePath;
    // The stable name under /dev/serial/by-id/ that survives a replug, where udev made one.
    std::string byIdPath;
    // USB ids as four lower-case hex digits; empty for a port not on USB.
    std::string vendorId;
    std::string productId;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    std::string driver;
    PortAccess access = PortAccess::NoNode;
    std::string accessGroup;
    // The name the system shows the user for it, such as "USB Serial Port (COM3)" (Windows).
    std::string friendlyName{};
};

}  // namespace platform
