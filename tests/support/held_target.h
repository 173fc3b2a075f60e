// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "loopback_receiver.h"
#include "pseudo_terminal.h"

namespace testing_support {

// A device that takes nothing of a send until the test releases it, and then everything: a
// pseudo-terminal whose master the test does not read meanwhile, or a loopback receiver
// that holds its reads.
class HeldTarget {
  public:
    enum class Kind { Terminal, Network };
    static constexpr Kind kKinds[] = {Kind::Terminal, Kind::Network};
    // The kind's name as a test case's name.
    static const char* NameOf(Kind kind) { return kind == Kind::Terminal ? "Terminal" : "Network"; }

    explicit HeldTarget(Kind kind) : kind_(kind) {
        if (kind_ == Kind::Terminal) {
            line_ = std::make_unique<PseudoTerminal>();
            return;
        }
        LoopbackReceiver::Options options;
        options.held = true;
        options.receiveBuffer = 4096;
        receiver_ = std::make_unique<LoopbackReceiver>(options);
    }
    ~HeldTarget() { StopReading(); }
    HeldTarget(const HeldTarget&) = delete;
    HeldTarget& operator=(const HeldTarget&) = delete;

    // The target a transfer names it by, with Port() for the network.
    std::string Target() const {
        return kind_ == Kind::Terminal ? line_->SlavePath() + ":" : "127.0.0.1";
    }
    std::uint16_t Port() const { return receiver_ ? receiver_->Port() : 0; }

    // Waits, at most timeout, until a send has begun to reach the device.
    bool WaitUntilSending(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        if (receiver_) return receiver_->WaitUntilAccepted(timeout);
        pollfd ready{line_->Master(), POLLIN, 0};
        return ::poll(&ready, 1, static_cast<int>(timeout.count())) > 0;
    }

    // Waits, at most timeout, until bytes of a send wait unread at the device, which the
    // sender's buffers then hold more of.
    bool WaitUntilHolding(size_t bytes,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        if (receiver_) return receiver_->WaitUntilQueued(bytes, timeout);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int queued = 0;
            if (::ioctl(line_->Master(), FIONREAD, &queued) == 0 &&
                static_cast<size_t>(queued) >= bytes)
                return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void Release() {
        if (receiver_) {
            receiver_->Release();
            return;
        }
        reader_ = std::thread([this] {
            while (!stop_) {
                pollfd ready{line_->Master(), POLLIN, 0};
                if (::poll(&ready, 1, 10) > 0) ReadWhatIsThere();
            }
        });
    }

    // Everything the device got, once the sender has finished with it.
    std::string Received() {
        if (receiver_) {
            receiver_->WaitUntilClosed();
            return receiver_->Received();
        }
        StopReading();
        ReadWhatIsThere();
        return received_;
    }

  private:
    void ReadWhatIsThere() {
        char buffer[65536];
        for (ssize_t got; (got = ::read(line_->Master(), buffer, sizeof buffer)) > 0;)
            received_.append(buffer, static_cast<size_t>(got));
    }
    void StopReading() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
    }

    Kind kind_;
    std::unique_ptr<PseudoTerminal> line_;
    std::unique_ptr<LoopbackReceiver> receiver_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::string received_;
};

}  // namespace testing_support
