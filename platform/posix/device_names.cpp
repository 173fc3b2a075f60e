// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device_names.h"

#include <strings.h>

namespace platform {

namespace {

// The unit number 0..8 of a name such as "lpt3" (giving 2), or -1.
int UnitOf(const std::string& name, const char* stem) {
    if (name.size() != 4 || ::strncasecmp(name.c_str(), stem, 3) != 0) return -1;
    const char digit = name[3];
    return digit >= '1' && digit <= '9' ? digit - '1' : -1;
}

}  // namespace

std::string DevicePathFor(const std::string& name) {
    if (::strcasecmp(name.c_str(), "PRN") == 0) return "/dev/lp0";
    if (const int unit = UnitOf(name, "LPT"); unit >= 0) return "/dev/lp" + std::to_string(unit);
    if (const int unit = UnitOf(name, "COM"); unit >= 0) return "/dev/ttyS" + std::to_string(unit);
    return name;
}

std::string DeviceNameFor(const std::string& name) { return DevicePathFor(name); }

}  // namespace platform
