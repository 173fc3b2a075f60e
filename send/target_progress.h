#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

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
};

}  // namespace sender
