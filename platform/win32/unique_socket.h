// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>

#include <utility>

namespace platform {

// Owns one socket and closes it exactly once. closesocket() on a socket whose sending side
// was shut down and drained ends the connection in order; on any other it may reset it.
class UniqueSocket {
  public:
    UniqueSocket() = default;
    explicit UniqueSocket(SOCKET socket) : socket_(socket) {}
    ~UniqueSocket() { Reset(); }

    UniqueSocket(const UniqueSocket&) = delete;
    UniqueSocket& operator=(const UniqueSocket&) = delete;
    UniqueSocket(UniqueSocket&& other) noexcept : socket_(other.Release()) {}
    UniqueSocket& operator=(UniqueSocket&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    SOCKET Get() const { return socket_; }
    explicit operator bool() const { return socket_ != INVALID_SOCKET; }

    SOCKET Release() { return std::exchange(socket_, INVALID_SOCKET); }
    void Reset(SOCKET socket = INVALID_SOCKET) {
        const SOCKET old = std::exchange(socket_, socket);
        if (old != INVALID_SOCKET) ::closesocket(old);
    }

  private:
    SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace platform
