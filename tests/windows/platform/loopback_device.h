// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

// A device on 127.0.0.1 at a free port, served on a thread of its own: it accepts one
// connection and keeps every byte it receives until the sender closes, then closes too.
// Options make it misbehave the way devices do. Windows Sockets must be started.
class LoopbackDevice {
  public:
    struct Options {
        // Bytes sent right after accepting, which the sender never asks for.
        std::string greeting;
        // Close the connection (with a reset when resetOnHangUp) after this many bytes.
        size_t hangUpAfter = SIZE_MAX;
        bool resetOnHangUp = true;
        // Accept but never read, so that the sender's buffers fill up.
        bool neverRead = false;
        // Read nothing until Release(), so that a transfer is in progress as long as a test
        // needs it to be.
        bool heldUntilReleased = false;
        // Close, without reading a byte, this long after accepting.
        std::optional<std::chrono::milliseconds> closeUnreadAfter;
        // Receive buffer size, small to make a stall come quickly.
        int receiveBuffer = 0;
        // A pause before every read.
        std::chrono::milliseconds readDelay{0};
        // Sent before every read, as a device that reports its status does.
        std::string chatter;
        // Sent after every line end received, as a device that acknowledges each line does.
        std::string answer;
    };

    LoopbackDevice() : LoopbackDevice(Options{}) {}
    explicit LoopbackDevice(Options options)
        : options_(std::move(options)), held_(options_.heldUntilReleased) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (listener_ == INVALID_SOCKET) throw std::runtime_error("socket failed");
        if (options_.receiveBuffer > 0)
            ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF,
                         reinterpret_cast<const char*>(&options_.receiveBuffer),
                         sizeof options_.receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::closesocket(listener_);
            throw std::runtime_error("bind or listen failed");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackDevice() {
        stop_ = true;
        thread_.join();
        ::closesocket(listener_);
    }
    LoopbackDevice(const LoopbackDevice&) = delete;
    LoopbackDevice& operator=(const LoopbackDevice&) = delete;

    std::uint16_t Port() const { return port_; }

    // Lets a device held until released read from now on.
    void Release() { held_ = false; }

    // Waits, at most timeout, until the connection has ended; returns whether it did.
    bool WaitUntilClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!closed_) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

  private:
    static bool Readable(SOCKET socket, long microseconds) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket, &set);
        timeval wait{0, microseconds};
        return ::select(0, &set, nullptr, nullptr, &wait) > 0;
    }

    void Serve() {
        const SOCKET connection = AcceptWithin(std::chrono::seconds(20));
        if (connection != INVALID_SOCKET) {
            if (!options_.greeting.empty())
                ::send(connection, options_.greeting.data(),
                       static_cast<int>(options_.greeting.size()), 0);
            if (ReceiveUntilClosed(connection)) {
                linger reset{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER,
                             reinterpret_cast<const char*>(&reset), sizeof reset);
            }
            ::closesocket(connection);
        }
        closed_ = true;
    }

    SOCKET AcceptWithin(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!stop_ && std::chrono::steady_clock::now() < deadline)
            if (Readable(listener_, 10'000)) return ::accept(listener_, nullptr, nullptr);
        return INVALID_SOCKET;
    }

    // Returns whether the connection is to end with a reset.
    bool ReceiveUntilClosed(SOCKET connection) {
        const auto accepted = std::chrono::steady_clock::now();
        char buffer[65536];
        while (!stop_) {
            if (options_.closeUnreadAfter &&
                std::chrono::steady_clock::now() - accepted >= *options_.closeUnreadAfter)
                return false;
            size_t room = sizeof buffer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (options_.hangUpAfter != SIZE_MAX)
                    room = std::min(room, options_.hangUpAfter - received_.size());
            }
            if (room == 0) return options_.resetOnHangUp;
            if (!Readable(connection, 10'000) || options_.neverRead || held_ ||
                options_.closeUnreadAfter)
                continue;
            if (options_.readDelay.count() > 0) std::this_thread::sleep_for(options_.readDelay);
            if (!options_.chatter.empty())
                ::send(connection, options_.chatter.data(),
                       static_cast<int>(options_.chatter.size()), 0);
            const int got = ::recv(connection, buffer, static_cast<int>(room), 0);
            if (got <= 0) return false;
            Answer(connection, buffer, static_cast<size_t>(got));
            std::lock_guard<std::mutex> lock(mutex_);
            received_.append(buffer, static_cast<size_t>(got));
        }
        return false;
    }

    void Answer(SOCKET connection, const char* bytes, size_t count) {
        if (options_.answer.empty()) return;
        for (size_t i = 0; i < count; ++i)
            if (bytes[i] == '\n')
                ::send(connection, options_.answer.data(), static_cast<int>(options_.answer.size()),
                       0);
    }

    Options options_;
    SOCKET listener_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> held_;
    std::atomic<bool> closed_{false};
    std::mutex mutex_;
    std::string received_;
};

}  // namespace testing_support
