// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/destination.h"
#include "engine/destination_stream.h"
#include "platform/tcp_connection.h"
#include "platform/wait_limits.h"

namespace engine {

// A TCP connection to the device's download service. It owns its socket: the two are
// released together.
class NetworkStream : public DestinationStream {
  public:
    // readsAnswers: what the device sends is kept for Receive instead of being discarded.
    explicit NetworkStream(std::uint16_t port = kDevicePort, platform::WaitLimits limits = {},
                           bool readsAnswers = false)
        : port_(port), socket_(platform::MakeTcpConnection(limits, readsAnswers)) {}

    // The set-up steps, in this order; after a false, LastError() is the socket error code.
    [[nodiscard]] bool Create() { return socket_->Create(); }
    [[nodiscard]] bool SetKeepAlive() { return socket_->SetKeepAlive(); }
    [[nodiscard]] bool Connect(const std::string& host) { return socket_->Connect(host, port_); }
    int LastError() const { return socket_->LastError(); }
    // The address that the failed Connect tried last.
    std::string LastAddress() const { return socket_->LastAddress(); }

    void Write(const char* bytes, size_t count) override { socket_->SendAll(bytes, count); }
    // Write returns only once every byte is with the system, so nothing is left to push.
    void Flush() override {}
    void Close() override { socket_->CloseGracefully(); }
    void Abandon() override { socket_->Abort(); }
    size_t Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override {
        return socket_->Receive(buffer, capacity, timeout);
    }
    std::optional<std::uint64_t> Unacknowledged() const override {
        return socket_->Unacknowledged();
    }
    std::optional<std::uint64_t> HandedOn() const override { return socket_->HandedOver(); }

  private:
    std::uint16_t port_;
    std::unique_ptr<platform::TcpConnection> socket_;
};

}  // namespace engine
