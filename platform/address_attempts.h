// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Tries the addresses in turn until connectTo(address, timeout) takes one, all before
// deadline: each gets an equal share of what is left, so that one that never answers leaves
// the others their chance. Before every attempt but the first, renew() makes a fresh socket,
// since one whose connect failed may not be connected again; a false from it ends the
// attempts. Returns whether an address was connected.
template <class Renew, class ConnectTo>
bool ConnectToEach(const std::vector<std::uint32_t>& addresses,
                   std::chrono::steady_clock::time_point deadline, Renew renew,
                   ConnectTo connectTo) {
    using std::chrono::milliseconds;
    for (std::size_t tried = 0; tried < addresses.size(); ++tried) {
        if (tried > 0 && !renew()) return false;
        const auto left =
            std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
        const auto share = std::max(milliseconds::zero(), left) /
                           static_cast<milliseconds::rep>(addresses.size() - tried);
        if (connectTo(addresses[tried], share)) return true;
    }
    return false;
}

}  // namespace platform
