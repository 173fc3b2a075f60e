// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/byte_counting_receiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

#include "bench/delivery_check.h"

namespace bench {

namespace {

// One background thread accepts loopback connections in turn, drains each through a DeliveryCheck
// and publishes the result under the mutex. A caller uses it in a fixed order: Expect, then
// connect and send, then WaitForDelivery. The stop flag is atomic and stands outside the mutex;
// the polls time out so that both loops get to read it.
constexpr std::size_t kReceiveChunk = 256 * 1024;
constexpr int kWakeUpBytes = 64 * 1024;

// Wakes the reader only once a block has queued up, as a device reading in blocks does. A
// reader woken for every small segment makes the sender's cost per send swing widely from
// run to run with the timing of those wake-ups; in blocks both senders see the same device.
void ReadInBlocks(int connection) {
    ::setsockopt(connection, SOL_SOCKET, SO_RCVLOWAT, &kWakeUpBytes, sizeof kWakeUpBytes);
}

}  // namespace

ByteCountingReceiver::ByteCountingReceiver()
    : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (!listener_) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_.Get(), 4) != 0)
        throw std::runtime_error("bind or listen on 127.0.0.1 failed");
    socklen_t length = sizeof address;
    ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

ByteCountingReceiver::~ByteCountingReceiver() {
    stop_ = true;
    thread_.join();
}

// Only the address is kept. Clearing last_ keeps an uncollected result of an earlier connection
// from passing for the next one's.
void ByteCountingReceiver::Expect(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_ = &bytes;
    last_.reset();
}

std::optional<Delivery> ByteCountingReceiver::WaitForDelivery(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers a delivery that ended before this call, whose notification nobody
    // was waiting for.
    delivered_.wait_for(lock, timeout, [this] { return last_.has_value(); });
    // Taking the value out leaves last_ empty, so each result is handed out once.
    return std::exchange(last_, std::nullopt);
}

void ByteCountingReceiver::Serve() {
    while (!stop_) {
        pollfd pfd{listener_.Get(), POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0) continue;
        platform::UniqueFd connection(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection) continue;
        ReadInBlocks(connection.Get());
        Receive(connection.Get());
    }
}

void ByteCountingReceiver::Receive(int connection) {
    // The pointer is read once as the connection starts, so an Expect call made later affects only
    // the next connection.
    const std::string* expected = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        expected = expected_;
    }
    DeliveryCheck check(expected);
    std::vector<char> buffer(kReceiveChunk);
    while (!stop_) {
        pollfd pfd{connection, POLLIN, 0};
        // Only a timeout loops back; a poll error goes on to recv, whose result decides.
        if (::poll(&pfd, 1, 100) == 0) continue;
        const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
        if (got > 0) {
            check.Take(buffer.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    // A close, a receive error and a stop all lead here, so a transfer cut short is published too
    // and wakes the waiter.
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = check.Result();
    delivered_.notify_all();
}

}  // namespace bench
