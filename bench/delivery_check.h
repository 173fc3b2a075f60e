// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/delivery.h"

namespace bench {

// Compares bytes as they arrive with the stream that should arrive, without keeping them.
class DeliveryCheck {
  public:
    explicit DeliveryCheck(const std::string* expected = nullptr) : expected_(expected) {}

    void Take(const char* bytes, std::size_t count);
    std::uint64_t Received() const { return received_; }
    Delivery Result() const;

  private:
    const std::string* expected_;
    std::uint64_t received_ = 0;
    bool matching_ = true;
};

}  // namespace bench
