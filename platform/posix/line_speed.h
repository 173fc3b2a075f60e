// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// A terminal's speed exactly as the kernel holds it, a rate outside the standard table
// included, so that it can be put back as it was.
struct LineSpeed {
    unsigned baudBits = 0;  // the speed field of the control flags
    unsigned inputBitsPerSecond = 0;
    unsigned outputBitsPerSecond = 0;
};

// Raise a FileError naming path when the driver refuses.
LineSpeed ReadLineSpeed(int fd, const std::string& path);
void WriteLineSpeed(int fd, const LineSpeed& speed, const std::string& path);
// Sets both directions to bitsPerSecond, standard rate or not.
void SetBitsPerSecond(int fd, unsigned bitsPerSecond, const std::string& path);

// The rate the line sends at as the driver reports it, or 0 where it cannot tell.
unsigned OutputBitsPerSecond(int fd);

}  // namespace platform
