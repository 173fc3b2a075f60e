#pragma once

#include <winsock2.h>

#include <chrono>
#include <string>

namespace platform {

struct LookupResult {
    bool found = false;
    in_addr address{};
    int socketError = 0;  // the Windows Sockets code when not found
};

// The first IPv4 address of host, UTF-8: a dotted address as it stands, any other text
// through the system's name service (which also takes international names). The lookup
// runs on a helper thread so that the blocking hook keeps being called every hookInterval;
// one that has not answered by timeout fails as timed out, and its thread finishes on its
// own.
LookupResult LookUpIPv4(const std::string& host, std::chrono::milliseconds timeout,
                        std::chrono::milliseconds hookInterval);

}  // namespace platform
