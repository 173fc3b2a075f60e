// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bench/delivery.h"
#include "bench/delivery_check.h"
#include "platform/posix/unique_fd.h"

namespace bench {

// A pseudo-terminal in raw mode standing in for a serial line: the sender writes the slave
// side, a thread reads the master side as fast as it can and checks what arrives.
class PtyDrain {
  public:
    // bytesPerSecond above 0 reads no faster than that, as a serial line carries its bytes.
    explicit PtyDrain(double bytesPerSecond = 0);
    ~PtyDrain();
    PtyDrain(const PtyDrain&) = delete;
    PtyDrain& operator=(const PtyDrain&) = delete;

    const std::string& SlavePath() const { return slavePath_; }

    // The stream the next transfer must deliver; it must outlive that transfer.
    void Expect(const std::string& bytes);

    // Waits until as many bytes as expected have arrived; nothing when they did not arrive
    // within timeout.
    std::optional<Delivery> WaitForDelivery(std::chrono::milliseconds timeout);

  private:
    void Drain();
    // How many bytes the line may carry now; waits a little when it may carry none yet.
    std::size_t Allowance(std::size_t capacity);

    platform::UniqueFd master_;
    // Held open so that the line survives its writers opening and closing it.
    platform::UniqueFd slave_;
    std::string slavePath_;
    const double bytesPerSecond_;
    std::optional<std::chrono::steady_clock::time_point> firstByte_;
    double carried_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    const std::string* expected_ = nullptr;
    DeliveryCheck check_;
    std::thread thread_;
};

}  // namespace bench
