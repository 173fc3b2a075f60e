// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sched.h>

namespace bench {

// Keeps every thread of this process, and so every child it starts, on the same few
// processors while it lives, so that a program and the floor it is compared with run on the
// same cores and a figure does not depend on where the scheduler happened to put them. The
// processors are BRINDLECAST_BENCH_CPUS (a comma-separated list, as "6,7"), or else the last
// two this process may use. On leaving, every thread may use what the process could before.
class CpuPinning {
  public:
    CpuPinning();
    ~CpuPinning();
    CpuPinning(const CpuPinning&) = delete;
    CpuPinning& operator=(const CpuPinning&) = delete;

  private:
    cpu_set_t before_;
};

}  // namespace bench
