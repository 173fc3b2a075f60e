// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/resident_memory.h"

#include <fstream>
#include <string>

namespace bench {

// Finds the two figures by scanning for their keys and dropping the rest of each line; a figure
// whose key is absent stays 0.
ResidentMemory ResidentMemory::OfThisProcess() {
    ResidentMemory memory;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") status >> memory.currentKiB;
        if (key == "VmHWM:") status >> memory.peakKiB;
        status.ignore(1 << 16, '\n');
    }
    return memory;
}

}  // namespace bench
