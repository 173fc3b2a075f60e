#include "platform/posix/name_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/call_within.h"
#include "platform/posix/errno_socket_codes.h"

namespace platform {

namespace {

LookupResult AskNameService(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    LookupResult result;
    if (status != 0 || found == nullptr) {
        result.socketError = SocketCodeFromLookup(status != 0 ? status : EAI_NONAME, errno);
    } else {
        result.found = true;
        result.address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    }
    if (found != nullptr) ::freeaddrinfo(found);
    return result;
}

}  // namespace

LookupResult LookUpIPv4(const std::string& host, std::chrono::milliseconds timeout,
                        std::chrono::milliseconds hookInterval) {
    LookupResult dotted;
    if (::inet_pton(AF_INET, host.c_str(), &dotted.address) == 1) {
        dotted.found = true;
        return dotted;
    }

    std::optional<LookupResult> answer;
    try {
        answer = CallWithin<LookupResult>([host] { return AskNameService(host); }, timeout,
                                          hookInterval);
    } catch (const std::system_error&) {
        LookupResult noThread;  // the system has no thread left to ask the name service on
        noThread.socketError = wsa::kNoBuffers;
        return noThread;
    }
    if (answer) return *answer;
    LookupResult timedOut;
    timedOut.socketError = wsa::kTimedOut;
    return timedOut;
}

}  // namespace platform
