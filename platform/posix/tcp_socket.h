// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/delivery_clock.h"
#include "platform/file_error.h"
#include "platform/posix/unique_fd.h"
#include "platform/tcp_connection.h"
#include "platform/wait_limits.h"

namespace platform {

// An IPv4 TCP stream socket whose waits are bounded and call the blocking hook. The set-up
// steps return a success flag and leave a Windows Sockets code in LastError(); sending
// raises a FileError and never raises SIGPIPE.
class TcpSocket : public TcpConnection {
  public:
    // keepIncoming: what the device sends is kept for Receive; otherwise it is discarded
    // whenever a send or the close waits, so that a talking device cannot stall.
    explicit TcpSocket(WaitLimits limits = {}, bool keepIncoming = false);
    ~TcpSocket() override { Abort(); }
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    [[nodiscard]] bool Create() override;
    [[nodiscard]] bool SetKeepAlive() override;
    [[nodiscard]] bool Connect(const std::string& host, std::uint16_t port) override;
    int LastError() const override { return lastError_; }
    std::string LastAddress() const override { return lastAddress_; }

    void SendAll(const char* bytes, size_t count) override;

    // Reads what the device has sent, waiting at most timeout and calling the blocking hook;
    // returns 0 when nothing came in time. A device that closed or reset the connection
    // raises a FileError.
    size_t Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override;

    // The bytes sent that the device has not acknowledged yet; none where the system
    // cannot tell.
    std::optional<std::uint64_t> Unacknowledged() const override;
    std::uint64_t HandedOver() const override { return handedOver_; }

    // Shuts down the sending side and waits until the device has acknowledged every byte,
    // for as long as the count keeps falling (no progress for sendStallTimeout is a failure
    // that says how many bytes may be lost); then gives the device closeLinger to close its
    // side. What the device sends meanwhile is read and discarded, so that no reset throws
    // away bytes of ours. Raises a FileError when the shutdown fails, bytes stay
    // unacknowledged or the device resets the connection; the socket is closed whatever
    // happens.
    void CloseGracefully() override;
    void Abort() noexcept override;

  private:
    bool Fail(int socketError);
    // Whether closing the descriptor resets the connection (a zero linger) or lets the
    // system send what it queues; false with errno when the option is refused.
    bool CloseResets(bool resets);
    // The code for a failed connect's errno, told apart by the ICMP message behind it.
    int ConnectFailure(int error) const;
    bool ConnectTo(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds timeout);
    DeliveryClock::Clock::time_point LastProgress();
    bool WaitConnected(std::chrono::milliseconds timeout);
    // Each returns whether the device has closed its side.
    bool DiscardWhatArrived();
    bool WaitUntilAcknowledged();
    bool EveryByteAcknowledged() const;
    void WaitForPeerClose();

    WaitLimits limits_;
    bool keepIncoming_;
    UniqueFd fd_;
    int lastError_ = 0;
    bool keepAlive_ = false;
    bool shutDown_ = false;
    std::string lastAddress_;
    std::string peerName_;
    // Every byte the system has taken to send on this connection.
    std::uint64_t handedOver_ = 0;
    DeliveryClock delivery_;
};

}  // namespace platform
