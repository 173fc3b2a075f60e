#include "bench/pty_drain.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace bench {

PtyDrain::PtyDrain() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    master_.Reset(master);
    slave_.Reset(slave);
    slavePath_ = name;
    thread_ = std::thread([this] { Drain(); });
}

PtyDrain::~PtyDrain() {
    stop_ = true;
    thread_.join();
}

void PtyDrain::Expect(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_ = &bytes;
    check_ = DeliveryCheck(&bytes);
}

std::optional<Delivery> PtyDrain::WaitForDelivery(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool complete = arrived_.wait_for(lock, timeout, [this] {
        return expected_ != nullptr && check_.Received() >= expected_->size();
    });
    if (!complete) return std::nullopt;
    expected_ = nullptr;
    return check_.Result();
}

void PtyDrain::Drain() {
    std::vector<char> buffer(64 * 1024);
    while (!stop_) {
        pollfd pfd{master_.Get(), POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0) continue;
        const ssize_t got = ::read(master_.Get(), buffer.data(), buffer.size());
        if (got <= 0) {
            if (got < 0 && errno != EINTR && errno != EAGAIN && errno != EIO) return;
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        check_.Take(buffer.data(), static_cast<std::size_t>(got));
        arrived_.notify_all();
    }
}

}  // namespace bench
