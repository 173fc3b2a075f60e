// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// The path that a device name opens, as the classic device names do in any letter case.
// On POSIX systems LPT1 to LPT9 are /dev/lp0 to /dev/lp8, PRN is /dev/lp0, COM1 to COM9 are
// /dev/ttyS0 to /dev/ttyS8. On Windows LPT1 to LPT9 and PRN are the system's own names, and
// COM1 and up are named in the device namespace (\\.\COM12), where a port numbered 10 or
// above must be opened. Any other text is a path as typed.
std::string DevicePathFor(const std::string& name);

// What messages call the device that name opens: its path on POSIX systems (COM1 is
// /dev/ttyS0 there); on Windows the system's own name for a serial port (COM12, never
// \\.\COM12), and any other path as DevicePathFor gives it.
std::string DeviceNameFor(const std::string& name);

}  // namespace platform
