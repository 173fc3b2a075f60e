// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace sender {

// How far one target's transfer has come, written by its sending thread and read by the
// display from another.
class TargetProgress {
  public:
    using Clock = std::chrono::steady_clock;

    void Start() {
        startTicks_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        state_.store(State::Running, std::memory_order_release);
    }
    void Finish() { state_.store(State::Finished, std::memory_order_release); }

    // Only the sending thread calls it, so a plain store of the sum is enough.
    void AddHandedOn(std::uint64_t bytes) {
        handedOn_.store(handedOn_.load(std::memory_order_relaxed) + bytes,
                        std::memory_order_relaxed);
    }

    // What the device has not acknowledged of what was handed on, where the stream can tell.
    void SetUnacknowledged(std::uint64_t bytes) {
        unacknowledged_.store(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
    }
    std::optional<std::uint64_t> Acknowledged() const {
        const std::int64_t pending = unacknowledged_.load(std::memory_order_relaxed);
        const std::uint64_t handedOn = HandedOn();
        if (pending < 0) return std::nullopt;
        const auto unacknowledged = static_cast<std::uint64_t>(pending);
        return handedOn > unacknowledged ? handedOn - unacknowledged : 0;
    }

    bool Running() const { return state_.load(std::memory_order_acquire) == State::Running; }
    std::uint64_t HandedOn() const { return handedOn_.load(std::memory_order_relaxed); }
    Clock::time_point Started() const {
        return Clock::time_point(Clock::duration(startTicks_.load(std::memory_order_relaxed)));
    }

  private:
    enum class State { Waiting, Running, Finished };

    std::atomic<State> state_{State::Waiting};
    std::atomic<Clock::rep> startTicks_{0};
    std::atomic<std::uint64_t> handedOn_{0};
    std::atomic<std::int64_t> unacknowledged_{-1};  // -1: not known
};

}  // namespace sender
