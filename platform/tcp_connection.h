// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/wait_limits.h"

namespace platform {

// An IPv4 TCP stream connection whose waits are bounded and call the blocking hook. The
// set-up steps return a success flag and leave a Windows Sockets code in LastError();
// sending raises a FileError and never raises a signal.
//
// A connection that is not closed gracefully is reset, whatever ends it (a failure, an
// interruption, the process ending): the system then throws away what it still queues, so
// that a device never gets the rest of an abandoned stream or its terminator.
class TcpConnection {
  public:
    virtual ~TcpConnection() = default;

    [[nodiscard]] virtual bool Create() = 0;
    [[nodiscard]] virtual bool SetKeepAlive() = 0;
    // Looks host up (a name or a dotted address) and connects within connectTimeout,
    // trying each of the name's IPv4 addresses in turn until one accepts.
    [[nodiscard]] virtual bool Connect(const std::string& host, std::uint16_t port) = 0;
    virtual int LastError() const = 0;
    // The dotted address that the last connect attempt went to (the one that failed, after
    // a failed Connect); empty when the name gave none.
    virtual std::string LastAddress() const = 0;

    // Returns once every byte is with the system; no progress for sendStallTimeout fails.
    virtual void SendAll(const char* bytes, size_t count) = 0;

    // Reads what the device has sent, waiting at most timeout and calling the blocking hook;
    // returns 0 when nothing came in time. A device that closed or reset the connection
    // raises a FileError.
    virtual size_t Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) = 0;

    // The bytes sent that the device has not acknowledged yet; none where the system
    // cannot tell.
    virtual std::optional<std::uint64_t> Unacknowledged() const = 0;

    // Every byte the system has taken to send, those of a send that failed part-way included.
    virtual std::uint64_t HandedOver() const = 0;

    // Shuts down the sending side and waits until the device has acknowledged every byte,
    // for as long as it keeps making progress (no progress for sendStallTimeout is a failure
    // that says how many bytes may be lost); then gives the device closeLinger to close its
    // side. What the device sends meanwhile is read and discarded, so that no reset throws
    // away bytes of ours. Raises a FileError when the shutdown fails, bytes stay
    // unacknowledged or the device resets the connection; the socket is closed whatever
    // happens.
    virtual void CloseGracefully() = 0;

    // Resets the connection at once: what the system still queues is thrown away.
    virtual void Abort() noexcept = 0;
};

// keepIncoming: what the device sends is kept for Receive; otherwise it is discarded
// whenever a send or the close waits, so that a talking device cannot stall.
std::unique_ptr<TcpConnection> MakeTcpConnection(WaitLimits limits = {}, bool keepIncoming = false);

}  // namespace platform
