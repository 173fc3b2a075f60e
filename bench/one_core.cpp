// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/one_core.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bench {

// Narrows the calling thread to one processor and puts the earlier mask back on destruction. The
// old mask is read first, since both the choice of processor and the restoring depend on it.
OneCore::OneCore() {
    CPU_ZERO(&saved_);
    if (::sched_getaffinity(0, sizeof saved_, &saved_) != 0)
        throw std::runtime_error(std::string("cannot read the affinity mask: ") +
                                 std::strerror(errno));
    // Searches downwards: a mask of 0, 2 and 5 gives 5.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && processor_ < 0; --cpu)
        if (CPU_ISSET(cpu, &saved_)) processor_ = cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor_, &one);
    if (processor_ < 0 || ::sched_setaffinity(0, sizeof one, &one) != 0)
        throw std::runtime_error(std::string("cannot run on one processor: ") +
                                 std::strerror(errno));
}

// Pid 0 means the calling thread, so the object must be destroyed on the thread that made it.
OneCore::~OneCore() { ::sched_setaffinity(0, sizeof saved_, &saved_); }

}  // namespace bench
