// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace bench {

// Peak memory of one transfer, measured in a child process running the probe program. The
// figures are the child's own, from /proc: the kernel's peak for a child (ru_maxrss) also
// counts the pages it shared with this process between fork and exec.
struct TransferMemory {
    double baselineMiB = 0;  // resident just before the transfer
    double peakMiB = 0;      // highest resident size since the probe program started

    double GrowthMiB() const { return peakMiB - baselineMiB; }
};

// Starts probePath TARGET SOURCE and waits for it; raises std::runtime_error when the
// transfer fails or the child does not finish within its bound.
TransferMemory MeasureTransferMemory(const std::string& probePath, const std::string& target,
                                     const std::string& source);

}  // namespace bench
