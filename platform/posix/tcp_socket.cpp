#include "platform/posix/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/file_error.h"
#include "platform/posix/name_lookup.h"
#include "platform/posix/poll_with_hook.h"
#include "platform/posix/socket_error_codes.h"
#include "platform/posix/write_all.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

milliseconds Until(Clock::time_point deadline) {
    return std::max(milliseconds::zero(), std::chrono::ceil<milliseconds>(deadline - Clock::now()));
}

}  // namespace

TcpSocket::TcpSocket(WaitLimits limits) : limits_(limits) {}

bool TcpSocket::Fail(int socketError) {
    lastError_ = socketError;
    return false;
}

bool TcpSocket::Create() {
    fd_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
    if (!fd_) return Fail(SocketCodeFromErrno(errno));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    if (::bind(fd_.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
        return Fail(SocketCodeFromErrno(errno));
    return true;
}

bool TcpSocket::SetKeepAlive() {
    const int on = 1;
    if (::setsockopt(fd_.Get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        return Fail(SocketCodeFromErrno(errno));
    return true;
}

bool TcpSocket::Connect(const std::string& host, std::uint16_t port) {
    const auto deadline = Clock::now() + limits_.connectTimeout;
    const LookupResult found = LookUpIPv4(host, limits_.connectTimeout, limits_.hookInterval);
    if (!found.found) return Fail(found.socketError);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr = found.address;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    peerName_ = std::string(text) + ":" + std::to_string(port);

    if (::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return true;
    if (errno != EINPROGRESS && errno != EINTR) return Fail(SocketCodeFromErrno(errno));
    return WaitConnected(Until(deadline));
}

bool TcpSocket::WaitConnected(milliseconds timeout) {
    const short events = PollWithHook(fd_.Get(), POLLOUT, timeout, true, limits_.hookInterval);
    if (events == 0) return Fail(wsa::kTimedOut);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) return Fail(SocketCodeFromErrno(error));
    return true;
}

void TcpSocket::SendAll(const char* bytes, size_t count) {
    WritePolicy policy;
    policy.stallTimeout = limits_.sendStallTimeout;
    policy.callHook = true;
    policy.hookInterval = limits_.hookInterval;
    WriteAll(fd_.Get(), bytes, count, peerName_, policy, SendWithoutSignal);
}

void TcpSocket::CloseGracefully() {
    if (!fd_) return;
    if (::shutdown(fd_.Get(), SHUT_WR) != 0) {
        const int error = errno;
        fd_.Reset();
        throw FileError::FromErrno(error, peerName_);
    }
    try {
        DrainUntilPeerCloses();
    } catch (...) {
        fd_.Reset();
        throw;
    }
    fd_.Reset();
}

void TcpSocket::DrainUntilPeerCloses() {
    const auto deadline = Clock::now() + limits_.closeLinger;
    char discard[4096];
    for (;;) {
        const ssize_t got = ::recv(fd_.Get(), discard, sizeof discard, 0);
        if (got > 0) {
            // A device that never stops talking must not hold the close past its bound.
            if (Until(deadline) == milliseconds::zero()) return;
            continue;
        }
        if (got == 0) return;
        if (errno == EINTR) continue;
        // A reset here means the device dropped bytes it had not read yet: the tail of the
        // stream is lost, which must not pass for a finished transfer.
        if (errno != EAGAIN && errno != EWOULDBLOCK) throw FileError::FromErrno(errno, peerName_);
        const auto remaining = Until(deadline);
        if (remaining == milliseconds::zero()) return;
        if (PollWithHook(fd_.Get(), POLLIN, remaining, true, limits_.hookInterval) == 0) return;
    }
}

}  // namespace platform
