// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/pty_drain.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace bench {

// A background thread polls the master side, reads what the line may carry and feeds it to the
// check, while the caller's thread sets the expected stream with Expect and then blocks in
// WaitForDelivery until enough bytes are in. Both threads share the expectation, the check and the
// pacing figures, which mutex_ guards. Expect must come before the transfer's first write, or its
// bytes are counted towards the earlier check.
PtyDrain::PtyDrain(double bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {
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
    // Started last, because Drain uses master_ as soon as it runs.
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
    // Each transfer starts on a line that has been idle: no allowance saved up from before.
    firstByte_.reset();
    carried_ = 0;
}

std::optional<Delivery> PtyDrain::WaitForDelivery(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool complete = arrived_.wait_for(lock, timeout, [this] {
        return expected_ != nullptr && check_.Received() >= expected_->size();
    });
    if (!complete) return std::nullopt;
    // A second wait without a new Expect then runs into its timeout instead of returning this
    // result again.
    expected_ = nullptr;
    return check_.Result();
}

void PtyDrain::Drain() {
    std::vector<char> buffer(64 * 1024);
    while (!stop_) {
        pollfd pfd{master_.Get(), POLLIN, 0};
        // The 20 ms limit lets an idle thread notice stop_, so that the destructor's join returns.
        if (::poll(&pfd, 1, 20) <= 0) continue;
        const std::size_t room = Allowance(buffer.size());
        if (room == 0) continue;
        const ssize_t got = ::read(master_.Get(), buffer.data(), room);
        if (got <= 0) {
            if (got < 0 && errno != EINTR && errno != EAGAIN && errno != EIO) return;
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        carried_ += static_cast<double>(got);
        check_.Take(buffer.data(), static_cast<std::size_t>(got));
        arrived_.notify_all();
    }
}

}  // namespace bench

namespace bench {

std::size_t PtyDrain::Allowance(std::size_t capacity) {
    if (bytesPerSecond_ <= 0) return capacity;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!firstByte_) firstByte_ = now;
    const double seconds = std::chrono::duration<double>(now - *firstByte_).count();
    // One byte is always let through at the start, so that a line never waits for its first.
    const double allowed = 1 + seconds * bytesPerSecond_ - carried_;
    // At 11520 bytes a second, 0.5 s after the start with 5000 carried, 1 + 5760 - 5000 lets 761
    // bytes through.
    if (allowed >= 1) return std::min(capacity, static_cast<std::size_t>(allowed));
    // Sleeping with the lock held would hold up Expect and WaitForDelivery.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
}

}  // namespace bench
