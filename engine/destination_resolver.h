// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/destination.h"

namespace engine {

class DestinationResolver {
  public:
    // Empty: the default device. Any text with a ":" is a device name closed by a colon,
    // so its last character goes: "LPT2:" is LPT2. Anything else is a network host.
    static Destination Resolve(const std::string& targetText);
};

}  // namespace engine
