// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/name_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/posix/errno_socket_codes.h"

namespace platform {

namespace {

LookupResult AskNameService(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo would repeat each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    LookupResult result;
    if (status != 0 || found == nullptr) {
        // A zero status with an empty list counts as EAI_NONAME. errno means something only for
        // EAI_SYSTEM, and is read here before freeaddrinfo could change it.
        result.socketError = SocketCodeFromLookup(status != 0 ? status : EAI_NONAME, errno);
    } else {
        result.found = true;
        result.addresses = DistinctAddresses(found, [](const addrinfo& answer) {
            return reinterpret_cast<const sockaddr_in*>(answer.ai_addr)->sin_addr.s_addr;
        });
    }
    if (found != nullptr) ::freeaddrinfo(found);
    return result;
}

}  // namespace

LookupResult LookUpIPv4(const std::string& host, std::chrono::milliseconds timeout,
                        std::chrono::milliseconds hookInterval) {
    in_addr dotted{};
    if (::inet_pton(AF_INET, host.c_str(), &dotted) == 1)
        return LookupResult{true, {dotted.s_addr}, 0};
    // The lambda holds its own copy of host, so it does not depend on the caller's string.
    return LookUpWithin([host] { return AskNameService(host); }, timeout, hookInterval);
}

}  // namespace platform
