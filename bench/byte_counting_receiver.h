// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bench/delivery.h"
#include "platform/posix/unique_fd.h"

namespace bench {

// A device on 127.0.0.1 that accepts one connection after another and reads every byte of
// each until the sender closes, checking it against the stream it was told to expect.
class ByteCountingReceiver {
  public:
    ByteCountingReceiver();
    ~ByteCountingReceiver();
    ByteCountingReceiver(const ByteCountingReceiver&) = delete;
    ByteCountingReceiver& operator=(const ByteCountingReceiver&) = delete;

    std::uint16_t Port() const { return port_; }

    // The stream the next connection must deliver; it must outlive that connection.
    void Expect(const std::string& bytes);

    // What the next connection to end delivered; nothing when none ended within timeout.
    std::optional<Delivery> WaitForDelivery(std::chrono::milliseconds timeout);

  private:
    void Serve();
    void Receive(int connection);

    platform::UniqueFd listener_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable delivered_;
    const std::string* expected_ = nullptr;
    std::optional<Delivery> last_;
    std::thread thread_;
};

}  // namespace bench
