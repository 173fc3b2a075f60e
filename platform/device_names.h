#pragma once

#include <string>

namespace platform {

// The path that a device name opens, as the classic device names do in any letter case:
// LPT1 to LPT9 are /dev/lp0 to /dev/lp8, PRN is /dev/lp0, COM1 to COM9 are /dev/ttyS0 to
// /dev/ttyS8. Any other text is a path as typed.
std::string DevicePathFor(const std::string& name);

}  // namespace platform
