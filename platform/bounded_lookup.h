// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

struct LookupResult {
    bool found = false;
    // IPv4, in network byte order, each once, in the name service's order; when found.
    std::vector<std::uint32_t> addresses;
    int socketError = 0;  // a Windows Sockets code when not found
};

// The IPv4 addresses of a list of the name service's answers, each once, in their order.
template <class Answer, class AddressOf>
std::vector<std::uint32_t> DistinctAddresses(const Answer* first, AddressOf addressOf) {
    std::vector<std::uint32_t> addresses;
    for (const Answer* answer = first; answer != nullptr; answer = answer->ai_next) {
        const std::uint32_t address = addressOf(*answer);
        bool known = false;
        for (const std::uint32_t seen : addresses) known = known || seen == address;
        if (!known) addresses.push_back(address);
    }
    return addresses;
}

// Runs askNameService, which the system gives no bound of its own, on a helper thread so
// that the blocking hook keeps being called every hookInterval. One that has not answered by
// timeout fails as timed out, and its thread finishes on its own with everything it uses; a
// helper thread the system cannot give fails as out of buffers.
LookupResult LookUpWithin(std::function<LookupResult()> askNameService,
                          std::chrono::milliseconds timeout,
                          std::chrono::milliseconds hookInterval);

}  // namespace platform
