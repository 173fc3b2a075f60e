// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

#include "platform/bounded_lookup.h"

namespace platform {

// The IPv4 addresses of host, UTF-8: a dotted address as it stands, any other text
// through the system's name service (which also takes international names), within timeout
// as LookUpWithin says.
LookupResult LookUpIPv4(const std::string& host, std::chrono::milliseconds timeout,
                        std::chrono::milliseconds hookInterval);

}  // namespace platform
