// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/floor_writers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace bench {

namespace {

// Provides the plain loops that the engine is measured against: open a TCP connection, push a
// framed stream through a descriptor write by write or in blocks, and finish. SendAll and WriteAll
// repeat until the whole piece is taken and start again after EINTR. Other system call errors end
// in an exception whose text comes from errno, so Fail must directly follow the failing call.
[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// A partial write is rare on these descriptors but possible; the loop costs nothing otherwise.
void SendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an EPIPE error; without it
        // SIGPIPE would end the benchmark.
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            Fail("send");
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail("write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

platform::UniqueFd Connect(const std::string& address, std::uint16_t port) {
    platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!socket) Fail("socket");
    const int on = 1;
    if (::setsockopt(socket.Get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        Fail("setsockopt");
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // A malformed address makes inet_pton return 0 without setting errno, so Fail would print an
    // unrelated reason.
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);
    if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0)
        Fail("connect");
    return socket;
}

platform::UniqueFd ConnectLoopback(std::uint16_t port) { return Connect("127.0.0.1", port); }

void FinishSending(int socket) {
    // Closes only the sending half: the peer sees the end of the stream, while this side can still
    // read until the peer closes, which recv reports as 0.
    if (::shutdown(socket, SHUT_WR) != 0) Fail("shutdown");
    char discard[4096];
    for (;;) {
        const ssize_t got = ::recv(socket, discard, sizeof discard, 0);
        if (got == 0) return;
        if (got < 0 && errno != EINTR) Fail("recv");
    }
}

void SendEachWrite(int socket, const FramedStream& stream) {
    for (std::size_t i = 0; i < stream.WriteCount(); ++i) SendAll(socket, stream.WriteAt(i));
}

void SendInBlocks(int socket, const std::string& bytes, std::size_t blockBytes) {
    const std::string_view all(bytes);
    // substr cuts the last block short: 600000 bytes in blocks of 262144 go out as 262144, 262144
    // and 75712. blockBytes must be above 0, or start never advances.
    for (std::size_t start = 0; start < all.size(); start += blockBytes)
        SendAll(socket, all.substr(start, blockBytes));
}

void WriteEach(int fd, const FramedStream& stream, bool drain) {
    for (std::size_t i = 0; i < stream.WriteCount(); ++i) {
        WriteAll(fd, stream.WriteAt(i));
        // tcdrain works only on a terminal, so drain has to be false for a regular file.
        if (drain && ::tcdrain(fd) != 0) Fail("tcdrain");
    }
}

}  // namespace bench
