// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/destination_resolver.h"

namespace engine {

// Sorts a target by its text alone: empty gives LPT1, "COM1:" gives COM1, and "board7", having no
// colon, is a network host.
Destination DestinationResolver::Resolve(const std::string& targetText) {
    if (targetText.empty()) return {Destination::Kind::LocalDevice, kDefaultDevice};
    if (targetText.find(':') != std::string::npos)
        return {Destination::Kind::LocalDevice, targetText.substr(0, targetText.size() - 1)};
    return {Destination::Kind::NetworkHost, targetText};
}

}  // namespace engine
