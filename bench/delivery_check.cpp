// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/delivery_check.h"

#include <cstring>

namespace bench {

// Compares each chunk at the running offset, so nothing received is stored. After one mismatch or
// overrun matching_ stays false, and Result also demands the full length, which catches a short
// stream.
void DeliveryCheck::Take(const char* bytes, std::size_t count) {
    if (expected_ == nullptr || received_ + count > expected_->size() ||
        std::memcmp(expected_->data() + received_, bytes, count) != 0)
        matching_ = false;
    received_ += count;
}

Delivery DeliveryCheck::Result() const {
    Delivery delivery;
    delivery.bytes = received_;
    delivery.identical = matching_ && expected_ != nullptr && received_ == expected_->size();
    return delivery;
}

}  // namespace bench
