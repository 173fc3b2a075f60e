/*
 * Plays the receiving end of a TCP connection for tests. The constructor binds, listens and learns
 * the port before it starts the thread, so a client can connect as soon as the object exists.
 * Serve then waits for one peer and appends what it reads to received_ under mutex_, which
 * Received takes as well to copy it. closed_ is set last, after the peer's socket is closed, and
 * WaitUntilClosed polls it. The destructor raises stop_ and joins the thread before it closes the
 * listening socket, so Serve never uses a closed listener.
 */
#include "loopback_listener.h"

#include <stdexcept>
#include <vector>

namespace windows_ui_test {

namespace {

// How often the thread looks whether it is to stop.
constexpr long kPollMicroseconds = 20'000;

bool Readable(SOCKET socket) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval wait{0, kPollMicroseconds};
    // A timeout gives 0 and an error a negative value; both count as not readable, and the
    // caller's loop looks at stop_ again.
    return select(0, &set, nullptr, nullptr, &wait) == 1;
}

}  // namespace

LoopbackListener::LoopbackListener(Options options) : options_(options) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) throw std::runtime_error("socket failed");
    // Set on the listening socket before listen, because an accepted socket takes over its
    // options.
    if (options_.receiveBuffer > 0) {
        setsockopt(listener_, SOL_SOCKET, SO_RCVBUF,
                   reinterpret_cast<const char*>(&options_.receiveBuffer),
                   sizeof options_.receiveBuffer);
    }
    // The port stays zero, which lets the system choose a free one; getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(listener_);
        throw std::runtime_error("bind or listen failed");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackListener::~LoopbackListener() {
    stop_ = true;
    thread_.join();
    closesocket(listener_);
}

bool LoopbackListener::WaitUntilClosed(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!closed_) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string LoopbackListener::Received() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void LoopbackListener::Serve() {
    SOCKET peer = INVALID_SOCKET;
    while (!stop_ && peer == INVALID_SOCKET) {
        if (Readable(listener_)) peer = accept(listener_, nullptr, nullptr);
    }
    // Stopped before anyone connected: closed_ stays false, since no connection ended.
    if (peer == INVALID_SOCKET) return;
    std::vector<char> buffer(static_cast<size_t>(options_.readSize));
    size_t total = 0;
    while (!stop_) {
        if (!Readable(peer)) continue;
        // The pause comes once per read, so 10 reads with a delay of 50 ms take at least 500 ms.
        if (options_.readDelay.count() > 0) std::this_thread::sleep_for(options_.readDelay);
        const int got = recv(peer, buffer.data(), static_cast<int>(buffer.size()), 0);
        // Zero is the sender's orderly close, a negative value an error such as a reset; either
        // ends the connection.
        if (got <= 0) break;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            received_.append(buffer.data(), static_cast<size_t>(got));
        }
        total += static_cast<size_t>(got);
        // Checked after whole reads, so more than resetAfter bytes may be kept: with resetAfter
        // 100 and reads of 64 bytes, the reset comes at 128.
        if (total >= options_.resetAfter) {
            // A linger of zero makes the close a reset.
            const linger reset{1, 0};
            setsockopt(peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
                       sizeof reset);
            break;
        }
    }
    closesocket(peer);
    closed_ = true;
}

}  // namespace windows_ui_test
