// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/answering_device.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace bench {

namespace {
// A loopback TCP listener is opened in the constructor and handed to one thread, which accepts a
// connection, answers it until it ends and only then takes the next. That thread and the owner
// share the stop flag, and each wait is a 20 ms poll, so the flag is noticed soon even when
// nothing arrives.
constexpr char kAnswer[] = "OK\r\n";
}  // namespace

AnsweringDevice::AnsweringDevice() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
        throw std::runtime_error("the answering device cannot listen");
    // The bind left the port at 0, so the kernel chose a free one, which must be read back.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

AnsweringDevice::~AnsweringDevice() {
    stop_ = true;
    // Joining comes before the close, so the thread never polls a closed descriptor.
    thread_.join();
    ::close(listener_);
}

void AnsweringDevice::Serve() {
    while (!stop_) {
        pollfd pfd{listener_, POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        const int on = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Answer(connection);
        ::close(connection);
    }
}

void AnsweringDevice::Answer(int connection) {
    char buffer[64 * 1024];
    while (!stop_) {
        pollfd pfd{connection, POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0) continue;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        // Answers go by '\n' alone: "a\nb\nc" gets two, and a line split over two reads gets one.
        for (ssize_t i = 0; i < got; ++i)
            if (buffer[i] == '\n') ::send(connection, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    }
}

}  // namespace bench
