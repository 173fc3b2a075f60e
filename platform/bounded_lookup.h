#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

struct LookupResult {
    bool found = false;
    std::uint32_t address = 0;  // IPv4, in network byte order, when found
    int socketError = 0;        // a Windows Sockets code when not found
};

// Runs askNameService, which the system gives no bound of its own, on a helper thread so
// that the blocking hook keeps being called every hookInterval. One that has not answered by
// timeout fails as timed out, and its thread finishes on its own with everything it uses; a
// helper thread the system cannot give fails as out of buffers.
LookupResult LookUpWithin(std::function<LookupResult()> askNameService,
                          std::chrono::milliseconds timeout,
                          std::chrono::milliseconds hookInterval);

}  // namespace platform
