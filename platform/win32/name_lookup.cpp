#include "platform/win32/name_lookup.h"

#include <winsock2.h>
//
#include <windows.h>
#include <ws2tcpip.h>

#include <string>

#include "platform/socket_error_codes.h"

namespace platform {

namespace {

// Empty when text is not UTF-8: no name service knows such a name.
std::wstring WideName(const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

LookupResult AskNameService(const std::string& host) {
    LookupResult result;
    const std::wstring name = WideName(host);
    if (name.empty()) {
        result.socketError = wsa::kHostNotFound;
        return result;
    }
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* found = nullptr;
    const int status = ::GetAddrInfoW(name.c_str(), nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        result.socketError = status != 0 ? status : wsa::kHostNotFound;
    } else {
        result.found = true;
        result.address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    }
    if (found != nullptr) ::FreeAddrInfoW(found);
    return result;
}

}  // namespace

LookupResult LookUpIPv4(const std::string& host, std::chrono::milliseconds timeout,
                        std::chrono::milliseconds hookInterval) {
    in_addr dotted{};
    if (::inet_pton(AF_INET, host.c_str(), &dotted) == 1) return LookupResult{true, dotted.s_addr};
    return LookUpWithin([host] { return AskNameService(host); }, timeout, hookInterval);
}

}  // namespace platform
