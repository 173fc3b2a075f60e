// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace bench {

// A device on 127.0.0.1 that answers "OK\r\n" to every line end it receives, as a bootloader
// acknowledging each record does; it serves one connection after another until it goes.
class AnsweringDevice {
  public:
    AnsweringDevice();
    ~AnsweringDevice();
    AnsweringDevice(const AnsweringDevice&) = delete;
    AnsweringDevice& operator=(const AnsweringDevice&) = delete;

    std::uint16_t Port() const { return port_; }

  private:
    void Serve();
    void Answer(int connection);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace bench
