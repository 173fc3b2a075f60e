// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/address_attempts.h"
#include "platform/file_error.h"
#include "platform/hooked_sleep.h"
#include "platform/posix/errno_socket_codes.h"
#include "platform/posix/name_lookup.h"
#include "platform/posix/poll_with_hook.h"
#include "platform/posix/read_within.h"
#include "platform/posix/write_all.h"
#include "platform/stall_errors.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

milliseconds Until(Clock::time_point deadline) {
    return std::max(milliseconds::zero(), std::chrono::ceil<milliseconds>(deadline - Clock::now()));
}

}  // namespace

TcpSocket::TcpSocket(WaitLimits limits, bool keepIncoming)
    : limits_(limits), keepIncoming_(keepIncoming) {}

bool TcpSocket::Fail(int socketError) {
    lastError_ = socketError;
    return false;
}

bool TcpSocket::Create() {
    fd_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
    if (!fd_) return Fail(SocketCodeFromErrno(errno));
    // Until a graceful close has made sure of the device, closing resets: a descriptor that
    // goes with an exception, an interruption or the process takes the queue with it.
    if (!CloseResets(true)) return Fail(SocketCodeFromErrno(errno));
    const int on = 1;
    if (::setsockopt(fd_.Get(), IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0)
        return Fail(SocketCodeFromErrno(errno));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    if (::bind(fd_.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
        return Fail(SocketCodeFromErrno(errno));
    return true;
}

bool TcpSocket::SetKeepAlive() {
    keepAlive_ = true;
    const int on = 1;
    if (::setsockopt(fd_.Get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        return Fail(SocketCodeFromErrno(errno));
    return true;
}

namespace {

// The ICMP codes of a destination unreachable that refuse rather than fail to route:
// protocol unreachable and the three kinds of "prohibited" that firewalls send.
bool IsIcmpRefusal(const sock_extended_err& error) {
    constexpr std::uint8_t kDestinationUnreachable = 3;
    if (error.ee_origin != SO_EE_ORIGIN_ICMP || error.ee_type != kDestinationUnreachable)
        return false;
    switch (error.ee_code) {
        case 2:   // protocol unreachable
        case 9:   // network administratively prohibited
        case 10:  // host administratively prohibited
        case 13:  // communication administratively prohibited
            return true;
        default:
            return false;
    }
}

}  // namespace

int TcpSocket::ConnectFailure(int error) const {
    // The system reports a refusal and a missing route alike; the ICMP message it kept
    // (IP_RECVERR) tells them apart.
    char control[512];
    iovec nothing{};
    msghdr message{};
    message.msg_iov = &nothing;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (::recvmsg(fd_.Get(), &message, MSG_ERRQUEUE | MSG_DONTWAIT) >= 0) {
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR) continue;
            sock_extended_err queued{};
            std::memcpy(&queued, CMSG_DATA(header), sizeof queued);
            if (IsIcmpRefusal(queued)) return wsa::kRefusedOnTheWay;
        }
    }
    return SocketCodeFromErrno(error);
}

bool TcpSocket::CloseResets(bool resets) {
    linger option{};
    option.l_onoff = resets ? 1 : 0;
    option.l_linger = 0;
    return ::setsockopt(fd_.Get(), SOL_SOCKET, SO_LINGER, &option, sizeof option) == 0;
}

bool TcpSocket::Connect(const std::string& host, std::uint16_t port) {
    const auto deadline = Clock::now() + limits_.connectTimeout;
    const LookupResult found = LookUpIPv4(host, limits_.connectTimeout, limits_.hookInterval);
    if (!found.found) return Fail(found.socketError);
    return ConnectToEach(
        found.addresses, deadline, [this] { return Create() && (!keepAlive_ || SetKeepAlive()); },
        [this, port](std::uint32_t address, milliseconds timeout) {
            return ConnectTo(address, port, timeout);
        });
}

bool TcpSocket::ConnectTo(std::uint32_t address, std::uint16_t port, milliseconds timeout) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    lastAddress_ = text;
    peerName_ = lastAddress_ + ":" + std::to_string(port);

    if (::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return true;
    if (errno != EINPROGRESS && errno != EINTR) return Fail(ConnectFailure(errno));
    return WaitConnected(timeout);
}

bool TcpSocket::WaitConnected(milliseconds timeout) {
    const short events = PollWithHook(fd_.Get(), POLLOUT, timeout, true, limits_.hookInterval);
    if (events == 0) return Fail(wsa::kTimedOut);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) return Fail(ConnectFailure(error));
    return true;
}

void TcpSocket::SendAll(const char* bytes, size_t count) {
    WritePolicy policy;
    policy.stallTimeout = limits_.sendStallTimeout;
    policy.callHook = true;
    policy.hookInterval = limits_.hookInterval;
    if (!keepIncoming_) {
        policy.discardIncoming = DiscardSocketInput;
        policy.wakeForIncoming = true;
    }
    policy.moved = &handedOver_;
    policy.lastProgress = [this] { return LastProgress(); };
    WriteAll(fd_.Get(), bytes, count, peerName_, policy, SendWithoutSignal);
}

size_t TcpSocket::Receive(char* buffer, size_t capacity, milliseconds timeout) {
    return ReadWithin(fd_.Get(), buffer, capacity, timeout, limits_.hookInterval, peerName_,
                      "The device closed the connection while an answer was awaited.");
}

DeliveryClock::Clock::time_point TcpSocket::LastProgress() {
    return delivery_.Look(handedOver_, Unacknowledged());
}

std::optional<std::uint64_t> TcpSocket::Unacknowledged() const {
    int pending = 0;
    if (!fd_ || ::ioctl(fd_.Get(), SIOCOUTQ, &pending) != 0 || pending < 0) return std::nullopt;
    return static_cast<std::uint64_t>(pending);
}

void TcpSocket::CloseGracefully() {
    if (!fd_) return;
    try {
        if (!CloseResets(false)) throw FileError::FromSystemError(errno, peerName_);
        if (::shutdown(fd_.Get(), SHUT_WR) != 0) throw FileError::FromSystemError(errno, peerName_);
        shutDown_ = true;
        if (!WaitUntilAcknowledged()) WaitForPeerClose();
        DiscardWhatArrived();
    } catch (...) {
        Abort();
        throw;
    }
    fd_.Reset();
}

bool TcpSocket::EveryByteAcknowledged() const {
    // Once shut down, the count includes the end of the stream, which takes a number of its
    // own; acknowledgements being cumulative, 1 left is that end alone.
    const std::optional<std::uint64_t> pending = Unacknowledged();
    return pending && *pending <= (shutDown_ ? 1u : 0u);
}

void TcpSocket::Abort() noexcept {
    if (!fd_) return;
    CloseResets(true);
    fd_.Reset();
}

bool TcpSocket::DiscardWhatArrived() {
    char discard[16 * 1024];
    for (;;) {
        const ssize_t got = ::recv(fd_.Get(), discard, sizeof discard, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
        // A reset means the device dropped bytes it had not read yet: the tail of the stream
        // may be lost, which must not pass for a finished transfer.
        if (errno == ECONNRESET && EveryByteAcknowledged())
            throw ResetAfterEveryByteAcknowledged(peerName_, errno);
        throw FileError::FromSystemError(errno, peerName_);
    }
}

bool TcpSocket::WaitUntilAcknowledged() {
    std::optional<std::uint64_t> pending = Unacknowledged();
    if (!pending) return false;  // the system cannot tell: the linger is all there is
    bool peerClosed = false;
    // Acknowledgements wake no poll: the count is asked again after a slice that starts
    // short, so that a quick device is not kept waiting, and grows to the hook interval.
    milliseconds slice(1);
    while (*pending > 0) {
        // Once the device has closed its side the socket shows as ready for good: sleep.
        if (peerClosed) {
            SleepWithHook(slice, limits_.hookInterval);
        } else if (PollWithHook(fd_.Get(), POLLIN, slice, true, limits_.hookInterval) != 0) {
            peerClosed = DiscardWhatArrived();
        }
        const std::optional<std::uint64_t> now = Unacknowledged();
        if (!now) return peerClosed;
        // The bound runs on from the sends' waits: a device that took nothing then has had
        // that time already.
        const auto lastProgress = delivery_.Look(handedOver_, now);
        if (*now < *pending) {
            slice = milliseconds(1);
        } else if (Clock::now() - lastProgress >= limits_.sendStallTimeout) {
            throw NothingAcknowledgedError(peerName_, *now, limits_.sendStallTimeout, ETIMEDOUT);
        } else {
            slice = std::min(slice * 2, limits_.hookInterval);
        }
        pending = now;
    }
    return peerClosed;
}

void TcpSocket::WaitForPeerClose() {
    const auto deadline = Clock::now() + limits_.closeLinger;
    for (;;) {
        if (DiscardWhatArrived()) return;
        // A device that never closes, or never stops talking, has had every byte once it
        // acknowledged them: the linger only gives it the chance to close first.
        const auto remaining = Until(deadline);
        if (remaining == milliseconds::zero()) return;
        PollWithHook(fd_.Get(), POLLIN, remaining, true, limits_.hookInterval);
    }
}

std::unique_ptr<TcpConnection> MakeTcpConnection(WaitLimits limits, bool keepIncoming) {
    return std::make_unique<TcpSocket>(limits, keepIncoming);
}

}  // namespace platform
