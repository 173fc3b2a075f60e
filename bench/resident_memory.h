// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace bench {

// This process's resident set now and at its highest so far, in KiB, from /proc/self/status.
struct ResidentMemory {
    std::uint64_t currentKiB = 0;
    std::uint64_t peakKiB = 0;

    static ResidentMemory OfThisProcess();
};

}  // namespace bench
