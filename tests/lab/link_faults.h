// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lab/network_namespace.h"

namespace lab {

// The faults of one device's link, made with nftables in the device's namespace on its
// interface eth0.
struct LinkFaults {
    double lossPercent = 0;    // of the packets in each direction, dropped at random
    bool partitioned = false;  // nothing passes either way
    // Once the device's input has carried this many bytes of TCP data (counted as IP
    // packets, headers included) nothing more passes either way. 0 lets the connection be
    // made and nothing after it.
    std::optional<std::uint64_t> cutAfterBytes;
};

// The nft script that replaces the lab's table with one for faults.
std::string NftScript(const LinkFaults& faults);

// Puts faults in force in the namespace; raises a LabError when nft refuses.
void ApplyLinkFaults(const NetworkNamespace& ns, const LinkFaults& faults);

}  // namespace lab
