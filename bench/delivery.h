// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace bench {

// What a benchmark's receiving end got from one transfer.
struct Delivery {
    std::uint64_t bytes = 0;
    // Every byte equal to the expected stream, and no byte more or less.
    bool identical = false;
};

}  // namespace bench
