// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

// A device on 127.0.0.1 at a free port: it accepts one connection and keeps every byte
// it receives until the sender closes. Options make it misbehave the way devices do.
class LoopbackReceiver {
  public:
    struct Options {
        // Bytes sent to the peer right after accepting, which it never asks for.
        std::string greeting;
        // Close the connection (with a reset when resetOnHangUp) after this many bytes.
        size_t hangUpAfter = SIZE_MAX;
        bool resetOnHangUp = true;
        // Accept but never read, so that the sender's buffers fill up.
        bool neverRead = false;
        // Read nothing until Release() is called.
        bool held = false;
        // Receive buffer size, small to make a stall come quickly.
        int receiveBuffer = 0;
        // A pause before every read, so that the sender still has bytes queued when it closes.
        std::chrono::microseconds readDelay{0};
        // Sent before every read, as a device that reports its status does.
        std::string chatter;
        // Sent after every line end received, as a device that acknowledges each line does;
        // the line numbered refuseAt (from 1) gets refusal instead.
        std::string answer;
        size_t refuseAt = 0;
        std::string refusal;
    };

    LoopbackReceiver() : LoopbackReceiver(Options{}) {}
    explicit LoopbackReceiver(Options options)
        : options_(std::move(options)), held_(options_.held) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0) throw std::runtime_error("socket failed");
        if (options_.receiveBuffer > 0)
            ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &options_.receiveBuffer,
                         sizeof options_.receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0)
            throw std::runtime_error("bind or listen failed");
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackReceiver() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    LoopbackReceiver(const LoopbackReceiver&) = delete;
    LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

    std::uint16_t Port() const { return port_; }

    // Waits, at most timeout, until the sender has closed its side or the connection ended;
    // returns whether it did.
    bool WaitUntilClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        return WaitFor(closed_, timeout);
    }

    // Waits, at most timeout, until the whole greeting has gone into the connection; returns
    // whether it did.
    bool WaitUntilGreeted(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        return WaitFor(greeted_, timeout);
    }

    bool Accepted() const { return accepted_; }
    // Waits, at most timeout, until a sender has connected; returns whether one did.
    bool WaitUntilAccepted(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!accepted_ && !closed_) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return accepted_;
    }
    // Waits, at most timeout, until bytes wait unread on the connection; returns whether they
    // did.
    bool WaitUntilQueued(size_t bytes,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int queued = 0;
            const int connection = connection_;
            if (connection >= 0 && ::ioctl(connection, FIONREAD, &queued) == 0 &&
                static_cast<size_t>(queued) >= bytes)
                return true;
            if (closed_ || std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Lets a held receiver read from now on.
    void Release() { held_ = false; }

    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

  private:
    static bool WaitFor(const std::atomic<bool>& happened, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!happened) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    void Serve() {
        const int connection = AcceptWithin(std::chrono::seconds(20));
        if (connection < 0) {
            closed_ = true;
            return;
        }
        connection_ = connection;
        accepted_ = true;
        if (!options_.greeting.empty() &&
            ::send(connection, options_.greeting.data(), options_.greeting.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(options_.greeting.size()))
            greeted_ = true;
        ReceiveUntilClosed(connection);
        connection_ = -1;
        ::close(connection);
        closed_ = true;
    }

    void AnswerLines(int connection, const char* bytes, size_t count) {
        if (options_.answer.empty() && options_.refusal.empty()) return;
        for (size_t i = 0; i < count; ++i) {
            if (bytes[i] != '\n') continue;
            const std::string& reply =
                ++linesSeen_ == options_.refuseAt ? options_.refusal : options_.answer;
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }

    int AcceptWithin(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{listener_, POLLIN, 0};
            if (::poll(&pfd, 1, 10) > 0)
                return ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        }
        return -1;
    }

    void ReceiveUntilClosed(int connection) {
        char buffer[65536];
        while (!stop_) {
            pollfd pfd{connection, POLLIN, 0};
            if (::poll(&pfd, 1, 10) <= 0) continue;
            if (options_.neverRead || held_) continue;
            if (options_.readDelay.count() > 0) std::this_thread::sleep_for(options_.readDelay);
            if (!options_.chatter.empty())
                ::send(connection, options_.chatter.data(), options_.chatter.size(),
                       MSG_NOSIGNAL | MSG_DONTWAIT);
            size_t room = sizeof buffer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (options_.hangUpAfter != SIZE_MAX)
                    room = std::min(room, options_.hangUpAfter - received_.size());
            }
            const ssize_t got = room == 0 ? 0 : ::recv(connection, buffer, room, 0);
            if (got > 0) AnswerLines(connection, buffer, static_cast<size_t>(got));
            if (got <= 0) {
                if (room == 0 && options_.resetOnHangUp) {
                    linger reset{1, 0};
                    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                }
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            received_.append(buffer, static_cast<size_t>(got));
        }
    }

    Options options_;
    std::atomic<bool> held_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> accepted_{false};
    std::atomic<int> connection_{-1};
    std::atomic<bool> closed_{false};
    std::atomic<bool> greeted_{false};
    std::mutex mutex_;
    std::string received_;
    size_t linesSeen_ = 0;
};

}  // namespace testing_support
