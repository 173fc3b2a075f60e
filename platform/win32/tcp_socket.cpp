// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/tcp_socket.h"

#include <winsock2.h>
//
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

#include "platform/address_attempts.h"
#include "platform/blocking_hook.h"
#include "platform/hooked_sleep.h"
#include "platform/socket_error_codes.h"
#include "platform/stall_errors.h"
#include "platform/win32/name_lookup.h"
#include "platform/win32/socket_wait.h"
#include "platform/win32/unacknowledged_count.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Where the system cannot count unacknowledged bytes, the close can only wait for the whole
// backlog to be acknowledged, all of it within the stall bound: the backlog is kept to this
// much. Windows takes the whole of a send while its buffer is below its size, so sends are cut
// to it as well.
constexpr int kUncountedBacklog = 64 * 1024;
constexpr size_t kLargestSend = INT_MAX;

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
    socket_.Reset(
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
    if (!socket_) return Fail(::WSAGetLastError());
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket_.Get(), FIONBIO, &nonBlocking) != 0) return Fail(::WSAGetLastError());
    // Until a graceful close has made sure of the device, closing is abortive: a socket that
    // goes with an exception, an interruption or the process takes the queue with it.
    if (!CloseResets(true)) return Fail(::WSAGetLastError());
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    if (::bind(socket_.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
        return Fail(::WSAGetLastError());
    return true;
}

bool TcpSocket::SetKeepAlive() {
    keepAlive_ = true;
    const BOOL on = TRUE;
    if (::setsockopt(socket_.Get(), SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on),
                     sizeof on) != 0)
        return Fail(::WSAGetLastError());
    return true;
}

bool TcpSocket::CloseResets(bool resets) {
    linger option{};
    option.l_onoff = resets ? 1 : 0;
    option.l_linger = 0;
    return ::setsockopt(socket_.Get(), SOL_SOCKET, SO_LINGER,
                        reinterpret_cast<const char*>(&option), sizeof option) == 0;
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
    peer_ = {};
    peer_.sin_family = AF_INET;
    peer_.sin_port = htons(port);
    peer_.sin_addr.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer_.sin_addr, text, sizeof text);
    lastAddress_ = text;
    peerName_ = lastAddress_ + ":" + std::to_string(port);

    if (::connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&peer_), sizeof peer_) != 0) {
        const int error = ::WSAGetLastError();
        if (error != WSAEWOULDBLOCK) return Fail(error);
        if (!WaitConnected(timeout)) return false;
    }
    return TakeConnection();
}

bool TcpSocket::WaitConnected(milliseconds timeout) {
    const unsigned ready =
        WaitForSocket(socket_.Get(), socket_ready::kWritable | socket_ready::kFailed, timeout,
                      limits_.hookInterval);
    if (ready == 0) return Fail(wsa::kTimedOut);
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(socket_.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                     &length) != 0)
        error = ::WSAGetLastError();
    if (error != 0) return Fail(error);
    return true;
}

bool TcpSocket::TakeConnection() {
    // The peer's name also confirms the connection, where a refused wait left no error.
    sockaddr_in connected{};
    int length = sizeof connected;
    if (::getpeername(socket_.Get(), reinterpret_cast<sockaddr*>(&connected), &length) != 0)
        return Fail(::WSAGetLastError());
    length = sizeof local_;
    if (::getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&local_), &length) != 0)
        return Fail(::WSAGetLastError());
    counted_ = UnacknowledgedBytes(socket_.Get(), 0).has_value();
    if (counted_) return true;
    const int size = kUncountedBacklog;
    if (::setsockopt(socket_.Get(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size),
                     sizeof size) != 0)
        return Fail(::WSAGetLastError());
    return true;
}

void TcpSocket::SendAll(const char* bytes, size_t count) {
    const size_t largest = counted_ ? kLargestSend : static_cast<size_t>(kUncountedBacklog);
    bool deviceMayTalk = !keepIncoming_;
    while (count > 0) {
        const int sent =
            ::send(socket_.Get(), bytes, static_cast<int>(std::min(count, largest)), 0);
        if (sent > 0) {
            bytes += sent;
            count -= static_cast<size_t>(sent);
            handedOver_ += static_cast<std::uint64_t>(sent);
            continue;
        }
        const int error = ::WSAGetLastError();
        if (sent == SOCKET_ERROR && error != WSAEWOULDBLOCK && error != WSAEINTR)
            throw FileError::FromSystemError(error, peerName_);
        // Only the device's progress counts against the bound, and it wakes no wait: it is
        // looked at again after a slice.
        const auto waited = std::chrono::duration_cast<milliseconds>(
            Clock::now() - delivery_.Look(handedOver_, Unacknowledged()));
        if (waited >= limits_.sendStallTimeout)
            throw DeviceStalled(peerName_, limits_.sendStallTimeout, wsa::kTimedOut);
        WaitForRoom(std::min(limits_.sendStallTimeout - waited, limits_.hookInterval),
                    deviceMayTalk);
    }
}

// A device that talks while it reads blocks on its own output once nobody reads it, and then
// stops reading ours: a send that waits for room discards the device's bytes meanwhile.
// Returning early is harmless: the caller sends again.
void TcpSocket::WaitForRoom(milliseconds timeout, bool& deviceMayTalk) {
    int ignored = 0;
    // Anything but an empty queue is the next send's to report.
    if (deviceMayTalk) deviceMayTalk = DropIncoming(ignored) == Incoming::Drained;
    const unsigned wanted = socket_ready::kWritable | (deviceMayTalk ? socket_ready::kReadable : 0);
    WaitForSocket(socket_.Get(), wanted, timeout, limits_.hookInterval);
}

TcpSocket::Incoming TcpSocket::DropIncoming(int& socketError) {
    char discard[16 * 1024];
    for (;;) {
        const int got = ::recv(socket_.Get(), discard, sizeof discard, 0);
        if (got > 0) continue;
        if (got == 0) return Incoming::Ended;
        socketError = ::WSAGetLastError();
        if (socketError == WSAEINTR) continue;
        return socketError == WSAEWOULDBLOCK ? Incoming::Drained : Incoming::Failed;
    }
}

size_t TcpSocket::Receive(char* buffer, size_t capacity, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const int room = static_cast<int>(std::min(capacity, kLargestSend));
    for (;;) {
        // What is read is awaited right after a send, so it is rarely there yet: waiting
        // first spares a read that would only say so.
        const auto remaining = Until(deadline);
        if (WaitForSocket(socket_.Get(), socket_ready::kReadable, remaining,
                          limits_.hookInterval) == 0)
            return 0;
        const int got = ::recv(socket_.Get(), buffer, room, 0);
        if (got > 0) return static_cast<size_t>(got);
        if (got == 0)
            throw FileError(FileErrorCause::HardIO, peerName_, 0,
                            "The device closed the connection while an answer was awaited.");
        const int error = ::WSAGetLastError();
        if (error != WSAEWOULDBLOCK && error != WSAEINTR)
            throw FileError::FromSystemError(error, peerName_);
        if (remaining == milliseconds::zero()) return 0;
    }
}

std::optional<std::uint64_t> TcpSocket::Unacknowledged() const {
    if (!socket_ || !counted_) return std::nullopt;
    return UnacknowledgedBytes(socket_.Get(), handedOver_);
}

void TcpSocket::CloseGracefully() {
    if (!socket_) return;
    try {
        if (!CloseResets(false)) throw FileError::FromSystemError(::WSAGetLastError(), peerName_);
        CloseWatch watch(local_, peer_);
        // Before the shutdown, so that a device that has closed its side first is known as such.
        watch.Look();
        if (::shutdown(socket_.Get(), SD_SEND) != 0)
            throw FileError::FromSystemError(::WSAGetLastError(), peerName_);
        if (!WaitUntilAcknowledged(watch)) WaitForPeerClose(watch);
        DiscardWhatArrived();
    } catch (...) {
        Abort();
        throw;
    }
    socket_.Reset();
}

void TcpSocket::Abort() noexcept {
    if (!socket_) return;
    CloseResets(true);
    socket_.Reset();
}

bool TcpSocket::DiscardWhatArrived() {
    int error = 0;
    switch (DropIncoming(error)) {
        case Incoming::Drained:
            return false;
        case Incoming::Ended:
            return true;
        case Incoming::Failed:
            break;
    }
    // A reset means the device dropped bytes it had not read yet: the tail of the stream may
    // be lost, which must not pass for a finished transfer.
    if (error == WSAECONNRESET) throw ResetError();
    throw FileError::FromSystemError(error, peerName_);
}

bool TcpSocket::WaitUntilAcknowledged(CloseWatch& watch) {
    bool peerClosed = false;
    std::optional<std::uint64_t> pending = Unacknowledged();
    // Acknowledgements wake no wait: the state is asked again after a slice that starts
    // short, so that a quick device is not kept waiting, and grows to the hook interval.
    milliseconds slice(1);
    for (;;) {
        const CloseWatch::Verdict verdict = watch.Look();
        // A look can take a good part of the interval itself.
        CallBlockingHookIfDue(limits_.hookInterval);
        const std::optional<std::uint64_t> now = Unacknowledged();
        switch (verdict) {
            case CloseWatch::Verdict::Acknowledged:
                return peerClosed;
            case CloseWatch::Verdict::Reset:
                throw ResetError();
            case CloseWatch::Verdict::Unknown:
                // Without the table the count alone can tell, where the system keeps one.
                if (now == std::uint64_t{0}) return peerClosed;
                break;
            case CloseWatch::Verdict::Pending:
                break;
        }
        // The bound runs on from the sends' waits: a device that took nothing then has had
        // that time already.
        const auto lastProgress = delivery_.Look(handedOver_, now);
        if (now && pending && *now < *pending) {
            slice = milliseconds(1);
        } else if (Clock::now() - lastProgress >= limits_.sendStallTimeout) {
            throw NothingAcknowledgedError(peerName_, now, limits_.sendStallTimeout,
                                           wsa::kTimedOut);
        } else {
            slice = std::min(slice * 2, limits_.hookInterval);
        }
        pending = now;
        // Once the device has closed its side the socket shows as ready for good: sleep.
        if (peerClosed) {
            SleepWithHook(slice, limits_.hookInterval);
        } else if (WaitForSocket(socket_.Get(), socket_ready::kReadable, slice,
                                 limits_.hookInterval) != 0) {
            peerClosed = DiscardWhatArrived();
        }
    }
}

void TcpSocket::WaitForPeerClose(CloseWatch& watch) {
    const auto deadline = Clock::now() + limits_.closeLinger;
    for (;;) {
        if (DiscardWhatArrived()) {
            // Wine reports a reset as the end of the input; the table tells them apart.
            if (watch.Look() == CloseWatch::Verdict::Reset) throw ResetError();
            return;
        }
        // A device that never closes, or never stops talking, has had every byte once it
        // acknowledged them: the linger only gives it the chance to close first.
        const auto remaining = Until(deadline);
        if (remaining == milliseconds::zero()) return;
        WaitForSocket(socket_.Get(), socket_ready::kReadable, remaining, limits_.hookInterval);
    }
}

FileError TcpSocket::ResetError() const {
    if (Unacknowledged() == std::uint64_t{0})
        return ResetAfterEveryByteAcknowledged(peerName_, WSAECONNRESET);
    return FileError::FromSystemError(WSAECONNRESET, peerName_);
}

std::unique_ptr<TcpConnection> MakeTcpConnection(WaitLimits limits, bool keepIncoming) {
    return std::make_unique<TcpSocket>(limits, keepIncoming);
}

}  // namespace platform
