// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

#include "platform/posix/unique_fd.h"

namespace testing_support {

// A port on 127.0.0.1 that is bound but not listening, so connecting to it is refused.
class RefusingPort {
  public:
    RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }

    std::uint16_t Port() const { return port_; }
    // From now on connections are accepted, as a device that has finished booting does;
    // the socket is the listener.
    int Listen() {
        ::listen(socket_.Get(), 1);
        return socket_.Get();
    }

  private:
    platform::UniqueFd socket_;
    std::uint16_t port_ = 0;
};

}  // namespace testing_support
