// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/name_lookup.h"

#include <winsock2.h>
//
#include <windows.h>
#include <ws2tcpip.h>

#include <optional>
#include <string>

#include "platform/socket_error_codes.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

LookupResult AskNameService(const std::string& host) {
    LookupResult result;
    // A name that is no UTF-8 is one no name service knows.
    const std::optional<std::wstring> name = WideFromUtf8(host);
    // An empty name must stop here, because GetAddrInfoW would answer it with the local computer's
    // own addresses.
    if (!name || name->empty()) {
        result.socketError = wsa::kHostNotFound;
        return result;
    }
    ADDRINFOW hints{};
    // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* found = nullptr;
    const int status = ::GetAddrInfoW(name->c_str(), nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        // Success without a list still gets an error code, so a result that is not found never
        // carries 0.
        result.socketError = status != 0 ? status : wsa::kHostNotFound;
    } else {
        result.found = true;
        result.addresses = DistinctAddresses(found, [](const ADDRINFOW& answer) {
            return reinterpret_cast<const sockaddr_in*>(answer.ai_addr)->sin_addr.s_addr;
        });
    }
    // The list is freed only after its addresses have been taken out of it.
    if (found != nullptr) ::FreeAddrInfoW(found);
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
