// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

// Windows Sockets for the lifetime of the object.
class SocketsStarted {
  public:
    SocketsStarted() {
        WSADATA data{};
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    }
    ~SocketsStarted() { ::WSACleanup(); }
    SocketsStarted(const SocketsStarted&) = delete;
    SocketsStarted& operator=(const SocketsStarted&) = delete;
};

// A socket bound to a free port on 127.0.0.1.
inline SOCKET BoundLoopbackSocket(std::uint16_t& port) {
    const SOCKET bound = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (bound == INVALID_SOCKET ||
        ::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot bind a loopback socket");
    port = ntohs(address.sin_port);
    return bound;
}

// Accepts one connection on 127.0.0.1 and keeps every byte until the sender closes, on a
// thread of its own; gives up after a bound.
class LoopbackListener {
  public:
    LoopbackListener() : listening_(BoundLoopbackSocket(port_)) {
        if (::listen(listening_, 1) != 0) throw std::runtime_error("listen failed");
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackListener() {
        ::closesocket(listening_);
        if (thread_.joinable()) thread_.join();
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t Port() const { return port_; }
    // Everything received, once the connection has ended.
    std::string Received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

  private:
    void Serve() {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listening_, &readable);
        timeval bound{30, 0};
        if (::select(0, &readable, nullptr, nullptr, &bound) != 1) return;
        const SOCKET connection = ::accept(listening_, nullptr, nullptr);
        if (connection == INVALID_SOCKET) return;
        const DWORD readBound = 30'000;
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&readBound),
                     sizeof readBound);
        char buffer[16 * 1024];
        int got = 0;
        while ((got = ::recv(connection, buffer, sizeof buffer, 0)) > 0)
            received_.append(buffer, got);
        ::closesocket(connection);
    }

    std::uint16_t port_ = 0;
    SOCKET listening_;
    std::string received_;
    std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: one the system just gave out and took back.
inline std::uint16_t RefusingPort() {
    std::uint16_t port = 0;
    ::closesocket(BoundLoopbackSocket(port));
    return port;
}

}  // namespace testing_support
