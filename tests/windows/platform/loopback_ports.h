// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>

#include <cstdint>

namespace testing_support {

// A socket on 127.0.0.1 bound to a free port; Windows Sockets must be started.
class BoundLoopbackSocket {
  public:
    BoundLoopbackSocket() : socket_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
        int length = sizeof address_;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address_), &length);
    }
    ~BoundLoopbackSocket() { ::closesocket(socket_); }
    BoundLoopbackSocket(const BoundLoopbackSocket&) = delete;
    BoundLoopbackSocket& operator=(const BoundLoopbackSocket&) = delete;

    std::uint16_t Port() const { return ntohs(address_.sin_port); }

  protected:
    SOCKET socket_;
    sockaddr_in address_{};
};

// A port that is bound but not listening, so connecting to it is refused.
using RefusingPort = BoundLoopbackSocket;

// A listener whose backlog is already full, so a further connect is never answered: the
// stand-in for a device that is switched off. Under Wine the host system's listen queue
// decides; a Windows system may refuse such a connect instead.
class SilentListener : public BoundLoopbackSocket {
  public:
    SilentListener() : queued_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
        ::listen(socket_, 0);
        ::connect(queued_, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
    }
    ~SilentListener() { ::closesocket(queued_); }

  private:
    SOCKET queued_;
};

}  // namespace testing_support
