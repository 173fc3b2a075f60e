// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// What the user can do about a device that failed, as sentences that each start on a line
// of their own, or empty where nothing specific is known.

// Access denied: the device's group, whether this user is in it, and how to get in.
std::string AccessAdvice(const std::string& path);

// In use: who holds it, and the services known to take serial ports.
std::string InUseAdvice(const std::string& path);

// The user's standing in the group that may write a device.
struct GroupStanding {
    std::string user;
    std::string group;
    bool member = false;       // listed in the group database
    bool inThisLogin = false;  // among the groups this process has
};
std::string GroupAdvice(const GroupStanding& standing);

}  // namespace platform
