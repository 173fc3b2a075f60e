// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdint>

#include "platform/posix/unique_fd.h"

namespace testing_support {

// A listener on 127.0.0.1 whose backlog is already full, so a further connect is never
// answered: the stand-in for a device that is switched off.
class SilentListener {
  public:
    SilentListener()
        : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
          queued_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_.Get(), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::connect(queued_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd pfd{queued_.Get(), POLLOUT, 0};
        ::poll(&pfd, 1, 2000);
    }

    std::uint16_t Port() const { return port_; }

  private:
    platform::UniqueFd listener_;
    platform::UniqueFd queued_;
    std::uint16_t port_ = 0;
};

}  // namespace testing_support
