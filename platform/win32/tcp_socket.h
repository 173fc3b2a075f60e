// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/delivery_clock.h"
#include "platform/file_error.h"
#include "platform/tcp_connection.h"
#include "platform/wait_limits.h"
#include "platform/win32/close_watch.h"
#include "platform/win32/unique_socket.h"

namespace platform {

// A TcpConnection over a non-blocking socket of Windows Sockets 2; LastError() is the
// system's own code.
class TcpSocket : public TcpConnection {
  public:
    // keepIncoming as MakeTcpConnection says.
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
    size_t Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override;

    // From the system's statistics of the connection, which Windows keeps from 10 version
    // 1703 on; none elsewhere.
    std::optional<std::uint64_t> Unacknowledged() const override;
    std::uint64_t HandedOver() const override { return handedOver_; }

    // Shuts down the sending side and waits until the system's table of connections shows
    // our close acknowledged, which the device does only once it has every byte before it
    // (where the table does not show the connection, until the count of unacknowledged bytes
    // is 0), for as long as that count keeps falling; where the system keeps no count, for
    // sendStallTimeout. Then gives the device closeLinger to close its side. What the device
    // sends meanwhile is read and discarded. Raises a FileError when the shutdown fails, our
    // close stays unacknowledged or the device resets the connection; the socket is closed
    // whatever happens.
    void CloseGracefully() override;
    void Abort() noexcept override;

  private:
    enum class Incoming { Drained, Ended, Failed };

    bool Fail(int socketError);
    // Whether closing the socket resets the connection (a zero linger) or lets the system
    // send what it queues; false with the error left for WSAGetLastError when refused.
    bool CloseResets(bool resets);
    bool ConnectTo(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds timeout);
    bool WaitConnected(std::chrono::milliseconds timeout);
    // Remembers both ends, and bounds the backlog where the system keeps no count of it.
    bool TakeConnection();
    void WaitForRoom(std::chrono::milliseconds timeout, bool& deviceMayTalk);
    // Reads and drops what the device has sent, until nothing more is there now.
    Incoming DropIncoming(int& socketError);
    // Whether the device has closed its side; a failure is raised.
    bool DiscardWhatArrived();
    // Returns whether the device has closed its side.
    bool WaitUntilAcknowledged(CloseWatch& watch);
    void WaitForPeerClose(CloseWatch& watch);
    FileError ResetError() const;

    WaitLimits limits_;
    bool keepIncoming_;
    UniqueSocket socket_;
    int lastError_ = 0;
    bool keepAlive_ = false;
    std::string lastAddress_;
    std::string peerName_;
    sockaddr_in local_{};
    sockaddr_in peer_{};
    // Every byte the system has taken to send on this connection.
    std::uint64_t handedOver_ = 0;
    // Whether the system counts the bytes the device has not acknowledged.
    bool counted_ = false;
    DeliveryClock delivery_;
};

}  // namespace platform
