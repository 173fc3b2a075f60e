// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// Whether path names a serial port (COM1 and up) or a printer port (LPT1 to LPT9, PRN), by
// the device name or in the device namespace (\\.\COM12), in any letter case.
bool IsSerialPortName(const std::string& path);
bool IsPrinterPortName(const std::string& path);

}  // namespace platform
