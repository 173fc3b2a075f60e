// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/posix/unique_fd.h"

namespace testing_support {

// A device on 127.0.0.1 that the test holds: it accepts one connection and reads nothing
// (a small receive buffer, so the sender's queue fills) until the test releases it; then it
// reads until the connection ends, and tells how it ended.
class HeldDevice {
  public:
    struct Ending {
        std::string received;
        bool reset = false;     // the connection ended in a reset
        bool finished = false;  // it ended at all within the bound
    };

    HeldDevice() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const int small = 4096;
        ::setsockopt(listener_.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_.Get(), 1) != 0 ||
            ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the held device cannot listen");
        port_ = ntohs(address.sin_port);
    }

    std::uint16_t Port() const { return port_; }
    std::string PortText() const { return std::to_string(port_); }

    // Accepts the sender's connection and waits until at least bytes of its stream are
    // waiting unread, all within timeout; returns whether they are.
    bool HoldUntilQueued(std::size_t bytes,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        pollfd waiting{listener_.Get(), POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0) return false;
        connection_.Reset(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection_) return false;
        for (;;) {
            int queued = 0;
            ::ioctl(connection_.Get(), FIONREAD, &queued);
            if (queued >= 0 && static_cast<std::size_t>(queued) >= bytes) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Lets the device read: everything until the connection ends, at most timeout.
    Ending Release(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        Ending ending;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        char buffer[65536];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd readable{connection_.Get(), POLLIN, 0};
            if (::poll(&readable, 1, 10) <= 0) continue;
            const ssize_t got = ::recv(connection_.Get(), buffer, sizeof buffer, 0);
            if (got > 0) {
                ending.received.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            ending.reset = got < 0 && errno == ECONNRESET;
            ending.finished = true;
            break;
        }
        return ending;
    }

  private:
    platform::UniqueFd listener_;
    platform::UniqueFd connection_;
    std::uint16_t port_ = 0;
};

}  // namespace testing_support
