// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/port_info.h"

namespace platform {

// A port named by its USB identity: usb:VID:PID or usb:VID:PID:SERIAL.
struct UsbIdentity {
    // Four lower-case hex digits each, as PortInfo holds them.
    std::string vendorId;
    std::string productId;
    // Empty when not given; compared exactly, since a device reports it as it likes.
    std::string serialNumber;
};

// True for a text that names a port by USB identity (it starts with "usb:", in any case). A
// file of such a name is reached as ./usb:...
bool IsUsbTarget(std::string_view text);

// Reads a USB identity: one to four hex digits for each id, in any case, and a serial
// number of any characters after the third colon. Raises FileError (bad path) with the form
// it expects otherwise.
UsbIdentity ParseUsbTarget(const std::string& target);

// The port that target names among ports: the first with a serial number that matches, or
// the only one with the ids when no serial number is given. Raises FileError, file not
// found when none matches, bad path when several match and no serial number tells them
// apart, listing each candidate.
PortInfo ResolveUsbTarget(const std::string& target, const std::vector<PortInfo>& ports);

// The device path of the port that target names among this machine's ports.
std::string ResolveUsbTargetPath(const std::string& target);

}  // namespace platform
