// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Opens /dev/null on each of the descriptors 0 to 2 that is closed. A program started with a
// standard stream closed would otherwise get that number for the first file or socket it
// opens, and its own messages would go into the device or the log: call this first of all.
void OpenClosedStandardDescriptors() noexcept;

}  // namespace platform
