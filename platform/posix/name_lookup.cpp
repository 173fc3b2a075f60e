#include "platform/posix/name_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/blocking_hook.h"
#include "platform/posix/errno_socket_codes.h"

namespace platform {

namespace {

struct PendingLookup {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    LookupResult result;
};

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

    auto pending = std::make_shared<PendingLookup>();
    try {
        std::thread([pending, host] {
            LookupResult result = AskNameService(host);
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->result = result;
            pending->done = true;
            pending->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        LookupResult noThread;  // the system has no thread left to ask the name service on
        noThread.socketError = wsa::kNoBuffers;
        return noThread;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (!pending->done) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            LookupResult timedOut;
            timedOut.socketError = wsa::kTimedOut;
            return timedOut;
        }
        const auto slice =
            std::min<std::chrono::steady_clock::duration>(deadline - now, hookInterval);
        if (pending->answered.wait_for(lock, slice, [&] { return pending->done; })) break;
        lock.unlock();
        CallBlockingHook();
        lock.lock();
    }
    return pending->result;
}

}  // namespace platform
