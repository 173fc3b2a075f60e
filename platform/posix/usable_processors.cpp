// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/usable_processors.h"

#include <sched.h>

#include <thread>

namespace platform {

unsigned UsableProcessors() {
    // A set sized for the machine, since a fixed cpu_set_t holds 1024 processors at most.
    const unsigned configured = std::thread::hardware_concurrency();
    const int capacity = static_cast<int>(configured > 1024 ? configured : 1024);
    cpu_set_t* set = CPU_ALLOC(capacity);
    if (set == nullptr) return configured > 0 ? configured : 1;
    const std::size_t size = CPU_ALLOC_SIZE(capacity);
    CPU_ZERO_S(size, set);
    const int usable = ::sched_getaffinity(0, size, set) == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (usable > 0) return static_cast<unsigned>(usable);
    return configured > 0 ? configured : 1;
}

}  // namespace platform
