// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// What a serial line's driver made of the settings asked for, read back after setting them.

// Whether the speed the line has is the one asked for, within what a driver's clock divides
// down to and well inside what a receiver tolerates.
bool SpeedClose(unsigned got, unsigned asked);

// Adds a setting the driver did not take to text, which then reads "The driver did not take
// 7 data bits (the line has 8); nor ...".
void AddRefusal(std::string& text, const std::string& asked, const std::string& kept);

}  // namespace platform
